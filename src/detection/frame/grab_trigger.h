#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/desktop_rect.h"
#include "platform/screen_changes.h"
#include "platform/screen_grabber.h"

namespace detection {

class Clock;
class StopSignal;
struct EngineContext;

// With screen changes reported, a grab happens at the latest this long after
// the one before, even with nothing reported: a still screen then still gets
// its still-picture warning, frame-rate readings and repeated reactions after
// the cooldown, and drawing that the server does not report is seen late, not
// never.
inline constexpr double CHANGELESS_GRAB_PERIOD_S = 0.5;

// The pixels of a due grab and, where the screen tells it, when it showed
// them (Clock seconds).
struct TriggeredGrab {
    const platform::BgraImage* image = nullptr;
    std::optional<double> presented_s;
};

// When the grab loop of a run grabs next, and what it grabs. Where the platform
// reports drawing on the screen (X11 DAMAGE, DXGI Desktop Duplication) it
// sleeps until the region is drawn into and grabs at once; elsewhere, and
// while the report is lost and being reopened, it grabs on a timer, every
// `period_s` (0: back to back). Used by the run's grabbing thread.
class GrabTrigger {
  public:
    enum class Mode { OnChange, Paced };
    // Says a grab-method line (console and status tooltip).
    using Say = std::function<void(const std::string&)>;

    GrabTrigger(platform::ScreenChangeSupport support, double period_s, Say say);

    // Waits until the next grab is due, the previous one having begun at
    // `last_grab_start_s` (Clock seconds; negative before the first). False
    // when the run's stop signal is set meanwhile. A change of how the screen
    // is watched (lost, reopened) is said once here.
    bool wait_for_next_grab(Clock& clock, const StopSignal& stop, double last_grab_start_s);

    // The grab that the last wait said is due: the region's pixels as the
    // watch copied them with the frame that drew into it (Desktop
    // Duplication), else a grab of `region` by `grabber`. Valid until the next
    // wait or grab. Throws what the grabber throws.
    TriggeredGrab grab(platform::ScreenGrabber& grabber, const platform::DesktopRect& region,
                       Clock& clock);

    Mode mode() const { return watch_ ? Mode::OnChange : Mode::Paced; }

    // "截图方式: ..." as shown on the console and in the status line's tooltip.
    const std::string& description() const { return description_; }

  private:
    void pace(Clock& clock, const StopSignal& stop, double last_grab_start_s);
    void say_notice();

    std::unique_ptr<platform::ScreenChangeWatch> watch_;
    double period_s_;
    Say say_;
    std::string description_;
};

// Opens the trigger of a run for `region` (the engine's change-watch factory;
// timed grabs where it has none) and says once how the run grabs: a console
// line and the status line's tooltip.
GrabTrigger open_grab_trigger(EngineContext& engine, const platform::DesktopRect& region,
                              double period_s);

}  // namespace detection
