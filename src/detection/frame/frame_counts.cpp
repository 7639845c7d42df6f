/*
 * Turns the counts gathered since the last reading into rates and text, and appends the running
 * totals to a log file on request. Taking rates clears the interval counts but leaves the totals
 * alone.
 */
#include "detection/frame/frame_counts.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace detection {

FrameCounts::Rates FrameCounts::take_rates(double now_s) {
    const std::lock_guard lock(mutex_);
    // Reading and zeroing in one step means a frame recorded meanwhile counts in this interval or
    // the next, and is not lost.
    const long matched = matched_.exchange(0, std::memory_order_relaxed);
    const long repeated = repeated_.exchange(0, std::memory_order_relaxed);
    Rates rates;
    // The first call only sets the start time and returns zeros; later, 30 frames in 0.5 s give
    // 60.0.
    if (since_s_ >= 0.0 && now_s > since_s_) {
        rates.matched_per_s = static_cast<double>(matched) / (now_s - since_s_);
        rates.repeated_per_s = static_cast<double>(repeated) / (now_s - since_s_);
    }
    since_s_ = now_s;
    return rates;
}

std::string frame_counts_text(const FrameCounts::Rates& rates) {
    char text[96];
    std::snprintf(text, sizeof text, "每秒匹配 %.1f 帧，跳过未变画面 %.1f 帧", rates.matched_per_s,
                  rates.repeated_per_s);
    return text;
}

void log_frame_totals(const FrameCounts& counts) {
    const char* path = std::getenv("METERLOCK_FRAME_LOG");
    if (path == nullptr || *path == '\0') return;
    const FrameCounts::Totals totals = counts.totals();
    std::ofstream(path, std::ios::app)
        << "frames matched=" << totals.matched << " repeated=" << totals.repeated << '\n';
}

}  // namespace detection
