#pragma once

#include <memory>
#include <string>

#include "platform/desktop_rect.h"
#include "platform/precise_wait.h"

namespace platform {

enum class ChangeWait {
    Changed,  // something was drawn into the rectangle
    Elapsed,  // the deadline passed with nothing drawn there
    Woken,    // the wake-up was set
};

// Tells the grabbing thread when a rectangle of the desktop has been drawn
// into, so that it sleeps until then instead of grabbing on a timer. What is
// drawn between two waits (while the caller grabs and matches) is kept for the
// next wait, which then returns at once: nothing drawn after a Changed answer
// goes unreported, and any number of drawings before a wait give one answer.
// A drawing may be reported once more than needed (drawn just before a grab,
// reported just after it), never missed. Used by one thread.
class ScreenChangeWatch {
  public:
    virtual ~ScreenChangeWatch() = default;

    // The first wait after opening returns Changed at once (nothing grabbed
    // yet). Drawing outside the rectangle never ends a wait.
    virtual ChangeWait wait_for_change(SteadyTime deadline, const WakeEvent* wake) = 0;
};

// A watch, or why this screen cannot have one.
struct ScreenChangeSupport {
    std::unique_ptr<ScreenChangeWatch> watch;  // null when not available
    std::string unavailable_reason;            // why not, when null
};

// The watch of `region` (virtual-desktop pixels). X11: the DAMAGE extension
// on the root window. Windows: not available (GDI reports no drawing).
ScreenChangeSupport open_screen_change_watch(const DesktopRect& region);

}  // namespace platform
