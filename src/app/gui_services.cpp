#include "app/gui_services.h"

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
    return services;
}

}  // namespace app
