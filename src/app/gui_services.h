#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/foreground.h"
#include "platform/input.h"
#include "platform/key_guardian.h"
#include "platform/key_hook.h"
#include "platform/monitors.h"
#include "platform/screen_changes.h"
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
    // Drawing into the detection region, for grabs on change; empty: timed grabs.
    std::function<platform::ScreenChangeSupport(const platform::DesktopRect&)>
        open_screen_change_watch;
    std::function<std::vector<platform::Monitor>()> enumerate_monitors;
    std::function<std::unique_ptr<platform::SystemInfo>()> open_system_info;
    // Opened once for the program's life; shared with key block threads.
    std::function<std::shared_ptr<platform::Input>()> open_input;
    std::function<std::shared_ptr<platform::KeyHook>()> open_key_hook;
    // Whether injected keys reach the foreground window; empty: not asked.
    std::function<platform::ForegroundAccess()> foreground_access;
};

// The real facilities. With a key guardian, every key the program injects is
// recorded with it (keys/key_guard.h).
GuiServices default_gui_services(std::shared_ptr<platform::GuardianChannel> key_guardian = nullptr);

}  // namespace app
