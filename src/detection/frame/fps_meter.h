#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "detection/frame/frame_time_ring.h"

namespace detection {

inline constexpr double FPS_UPDATE_INTERVAL_S = 0.5;

// The frame-rate readout: the ring of frame times, the time of the last reading
// and the last reading. Lives as long as the control window and is reset by no
// run. Within a run one thread feeds it (the capture thread or the single-thread
// loop); the lock covers a late thread of a stopped run that still records a
// frame while the next run's thread does.
class FpsMeter {
  public:
    explicit FpsMeter(double start_time_s) : last_fps_update_s_(start_time_s) {}

    // Records one frame at now_s. At most every FPS_UPDATE_INTERVAL_S makes a
    // reading: timestamps in the ring divided by the time that they span,
    // rounded to one decimal. Returns the reading when one was made.
    std::optional<double> record_frame(double now_s);

    double current_fps() const;

  private:
    mutable std::mutex mutex_;
    FrameTimeRing frame_times_;
    double last_fps_update_s_;
    double current_fps_ = 0.0;
};

// The readout while no run is active (and before the first reading).
inline constexpr const char* IDLE_FPS_TEXT = "FPS: 0";

// "FPS: 103.4" — always one digit after the point.
std::string fps_text(double fps);

}  // namespace detection
