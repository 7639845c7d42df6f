#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/monitors.h"
#include "platform/screen_grabber.h"
#include "platform/system_info.h"

namespace ui {
class MessageDialogs;
}

namespace app {

// What the control window needs from outside: dialogs and the platform
// facilities. The program uses the real ones; tests pass stand-ins.
struct GuiServices {
    std::shared_ptr<ui::MessageDialogs> dialogs;
    std::function<std::unique_ptr<platform::ScreenGrabber>()> open_screen_grabber;
    std::function<std::vector<platform::Monitor>()> enumerate_monitors;
    std::function<std::unique_ptr<platform::SystemInfo>()> open_system_info;
};

GuiServices default_gui_services();

}  // namespace app
