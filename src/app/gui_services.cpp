/*
 * Fills the service table with functions that open the real facilities when called; only the
 * dialogs are created right away. The input and key hook functions each hold a copy of the
 * guardian pointer, so the channel lives at least as long as they do, and a null pointer is passed
 * on as it is.
 */
#include "app/gui_services.h"

#include "keys/program_keyboard.h"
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
            // Choosing timed grabs is reported like missing support: a null watch plus the reason,
            // here naming the preferences file and the grab method.
            return platform::ScreenChangeSupport{nullptr, std::move(reason), {}};
        }
        return platform::open_screen_change_watch(region);
    };
    services.enumerate_monitors = [] {
        return platform::open_monitor_enumerator()->enumerate_monitors();
    };
    services.open_system_info = [] { return platform::open_system_info(); };
    services.open_input = [key_guardian] { return keys::open_program_input(key_guardian); };
    services.open_key_hook = [key_guardian] { return keys::open_program_key_hook(key_guardian); };
    services.foreground_access = [] { return platform::foreground_access(); };
    return services;
}

}  // namespace app
