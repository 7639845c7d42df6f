#include "platform/screen_changes.h"

#include <chrono>

#include "platform/duplication_watch.h"
#include "platform/win32/d3d_duplication.h"

namespace platform {

// GDI tells nobody what was drawn on the desktop; the Desktop Duplication API
// does, frame by frame, for the output that holds the region. Where it cannot
// be had (Wine, a remote desktop, a secure desktop, a region across two
// outputs, ...) the grab loop grabs with BitBlt on its timer and says why.
ScreenChangeSupport open_screen_change_watch(const DesktopRect& region) {
    return open_duplication_watch(win32::open_d3d_duplication(), region,
                                  [] { return std::chrono::steady_clock::now(); });
}

}  // namespace platform
