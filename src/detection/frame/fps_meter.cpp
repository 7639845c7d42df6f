/*
 * Turns a ring of recent frame times into a rounded rate at intervals, under a lock shared by the
 * recording and reading calls.
 */
#include "detection/frame/fps_meter.h"

#include <cmath>

#include "common/text_format.h"

namespace detection {

std::optional<double> FpsMeter::record_frame(double now_s) {
    const std::lock_guard lock(mutex_);
    frame_times_.add(now_s);
    if (now_s - last_fps_update_s_ < FPS_UPDATE_INTERVAL_S) return std::nullopt;

    std::optional<double> reading;
    const double span_s = frame_times_.newest() - frame_times_.oldest();
    if (frame_times_.size() >= 2 && span_s > 0.0) {
        // The count of timestamps is divided, not the count of intervals.
        const double fps = static_cast<double>(frame_times_.size()) / span_s;
        // 30 timestamps spanning 0.29 s give 103.448, kept as 103.4.
        current_fps_ = std::round(fps * 10.0) / 10.0;
        reading = current_fps_;
    }
    // Moved on even when no reading came out, so the next try also waits a full interval.
    last_fps_update_s_ = now_s;
    return reading;
}

double FpsMeter::current_fps() const {
    const std::lock_guard lock(mutex_);
    return current_fps_;
}

std::string fps_text(double fps) {
    return "FPS: " + common::format_fixed(fps, 1);
}

}  // namespace detection
