#include "platform/foreground.h"

namespace platform {

// X11 has no integrity levels: every client's injected events reach the focus.
ForegroundAccess foreground_access() {
    return ForegroundAccess::Reachable;
}

}  // namespace platform
