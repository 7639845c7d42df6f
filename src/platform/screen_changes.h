#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/desktop_rect.h"
#include "platform/precise_wait.h"
#include "platform/screen_grabber.h"

namespace platform {

enum class ChangeWait {
    Changed,    // something was drawn into the rectangle
    Elapsed,    // the deadline passed with nothing drawn there
    Woken,      // the wake-up was set
    Unwatched,  // the watch sees no drawing for now (its source is being reopened): grab on a timer
};

// Pixels of the rectangle that the watch copied itself while it waited, and
// when the screen showed them (the present time of the frame, where the source
// tells it).
struct WatchedPicture {
    BgraImage image;
    std::optional<SteadyTime> presented;
};

// Whether the watch sees drawing, after a change of it (see take_notice).
enum class WatchState { Watching, Unwatched };

// A change of how the watch sees the screen, said once: the source was lost
// and is being reopened (the waits answer Unwatched until it is back), or it
// is back. `reason` is Chinese text for the grab-method line.
struct WatchNotice {
    WatchState state = WatchState::Watching;
    std::string reason;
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

    // The rectangle's pixels as the last wait copied them when it answered
    // Changed; valid until the next wait. Null when it copied none (X11 DAMAGE
    // never does; Desktop Duplication not on its first answer): the caller
    // grabs the rectangle itself.
    virtual const WatchedPicture* copied_picture() const = 0;

    // The change of how the watch sees the screen since the last call, if any.
    virtual std::optional<WatchNotice> take_notice() = 0;
};

// A watch, or why this screen cannot have one.
struct ScreenChangeSupport {
    std::unique_ptr<ScreenChangeWatch> watch;  // null when not available
    std::string unavailable_reason;            // why not, when null (Chinese)
    std::string source;                        // what reports the drawing ("X11 DAMAGE")
};

// The watch of `region` (virtual-desktop pixels). X11: the DAMAGE extension
// on the root window. Windows: DXGI Desktop Duplication of the output that
// holds the region, which copies the region itself at each presented frame.
ScreenChangeSupport open_screen_change_watch(const DesktopRect& region);

}  // namespace platform
