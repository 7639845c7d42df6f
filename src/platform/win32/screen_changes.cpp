#include "platform/screen_changes.h"

namespace platform {

// GDI tells nobody what was drawn on the desktop (the Desktop Duplication API
// does, but only for the desktop of one adapter and not under Wine); the grab
// loop grabs on its timer.
ScreenChangeSupport open_screen_change_watch(const DesktopRect& /*region*/) {
    return {nullptr, "Windows 桌面不报告画面变化"};
}

}  // namespace platform
