#include "app/gui_services.h"

#include "app/unavailable_keyboard.h"
#include "common/console.h"
#include "keys/key_guard.h"
#include "settings/preferences.h"
#include "ui/qt_message_dialogs.h"

namespace app {

GuiServices default_gui_services(std::shared_ptr<platform::GuardianChannel> key_guardian) {
    GuiServices services;
    services.dialogs = std::make_shared<ui::QtMessageDialogs>();
    services.open_screen_grabber = [] { return platform::open_screen_grabber(); };
    // Read at every run's start, like the capture hotkey at every arming: an
    // edit of the file counts from the next run on.
    services.open_screen_change_watch = [](const platform::DesktopRect& region) {
        if (settings::screen_capture(settings::PREFERENCES_FILE) ==
            settings::ScreenCapture::TimedGrabs) {
            std::string reason = "已在 ";
            reason.append(settings::PREFERENCES_FILE)
                .append(" 中选择 ")
                .append(platform::screen_grab_method_name());
            return platform::ScreenChangeSupport{nullptr, std::move(reason), {}};
        }
        return platform::open_screen_change_watch(region);
    };
    services.enumerate_monitors = [] {
        return platform::open_monitor_enumerator()->enumerate_monitors();
    };
    services.open_system_info = [] { return platform::open_system_info(); };
    services.open_input = [key_guardian]() -> std::shared_ptr<platform::Input> {
        try {
            return keys::guard_input(platform::open_input(), key_guardian);
        } catch (const std::exception& e) {
            common::stdout_console().print_line(std::string("键盘输入不可用: ") + e.what());
            return unavailable_input(e.what());
        }
    };
    services.open_key_hook = [key_guardian]() -> std::shared_ptr<platform::KeyHook> {
        try {
            return keys::guard_key_hook(platform::open_key_hook(), key_guardian);
        } catch (const std::exception& e) {
            common::stdout_console().print_line(std::string("按键钩子不可用: ") + e.what());
            return unavailable_key_hook(e.what());
        }
    };
    services.foreground_access = [] { return platform::foreground_access(); };
    return services;
}

}  // namespace app
