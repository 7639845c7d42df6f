#pragma once

#include <atomic>
#include <functional>
#include <ostream>
#include <string>

#include <opencv2/core.hpp>

#include "meter_sim/sim_options.h"
#include "meter_sim/sim_report.h"

namespace meter_sim {

enum class KeyMotion { Down, Up };

// Whether SimScreen::put may return before the picture is on the screen (a
// moving frame) or only once it is there (the moments that are timed).
enum class Delivery { Queued, Shown };

enum class ScreenState { Open, Closed };

// Takes one key event the window received, stamped on arrival.
using KeySink =
    std::function<void(KeyMotion motion, const std::string& key_name, Clock::time_point at)>;

// What the meter needs of a front end (X11 or Win32): a window of
// WINDOW_WIDTH_PX x WINDOW_HEIGHT_PX that shows frames and receives keys, and
// a keyboard the simulated finger can feel and press.
class SimScreen {
  public:
    virtual ~SimScreen() = default;

    // Copies `area` of a window-sized BGR frame to the window.
    virtual void put(const cv::Mat& frame_bgr, const cv::Rect& area, Delivery delivery) = 0;
    // The key as the system has it now, whoever pressed it.
    virtual bool is_key_down(const std::string& key_name) = 0;
    // A key event as from the keyboard.
    virtual void send_key(const std::string& key_name, KeyMotion motion) = 0;
    // Sleeps until `deadline` or until input arrives, then hands every key
    // event that is in to `keys`; what was uncovered is painted again from
    // `frame_bgr`.
    virtual ScreenState wait_for_input(Clock::time_point deadline, const cv::Mat& frame_bgr,
                                       const KeySink& keys) = 0;
    // After the run's last key was sent: takes the key events still on their way.
    virtual void drain_input(const cv::Mat& frame_bgr, const KeySink& keys) = 0;
    // The front end's own upkeep (taking the focus back) when it is due;
    // returns when it is due next.
    virtual Clock::time_point tend(Clock::time_point /*now*/) { return Clock::time_point::max(); }
    // The front end's own report lines, written before the summary line.
    virtual void write_report_lines(std::ostream& /*out*/) {}
};

// Runs the meter on `screen`: the fill climbs and wraps around once per
// interval, and when it reaches the target the release picture is shown and
// kept for hold_ms. Every key event the window receives is stamped on arrival.
// One line per appearance goes to `out` as soon as the next appearance has
// begun (or the run has ended), then the summary lines. Returns when `count`
// appearances and one more interval are over, soon after `stop` becomes true,
// or when the window is closed.
void run_meter(const SimOptions& options, SimScreen& screen, const std::atomic<bool>& stop,
               std::ostream& out);

}  // namespace meter_sim
