#include "app/gui_services.h"

#include "app/unavailable_keyboard.h"
#include "common/console.h"
#include "ui/qt_message_dialogs.h"

namespace app {

GuiServices default_gui_services() {
    GuiServices services;
    services.dialogs = std::make_shared<ui::QtMessageDialogs>();
    services.open_screen_grabber = [] { return platform::open_screen_grabber(); };
    services.enumerate_monitors = [] {
        return platform::open_monitor_enumerator()->enumerate_monitors();
    };
    services.open_system_info = [] { return platform::open_system_info(); };
    services.open_input = []() -> std::shared_ptr<platform::Input> {
        try {
            return platform::open_input();
        } catch (const std::exception& e) {
            common::stdout_console().print_line(std::string("键盘输入不可用: ") + e.what());
            return unavailable_input(e.what());
        }
    };
    services.open_key_hook = []() -> std::shared_ptr<platform::KeyHook> {
        try {
            return platform::open_key_hook();
        } catch (const std::exception& e) {
            common::stdout_console().print_line(std::string("按键钩子不可用: ") + e.what());
            return unavailable_key_hook(e.what());
        }
    };
    services.foreground_access = [] { return platform::foreground_access(); };
    return services;
}

}  // namespace app
