#pragma once

#include <functional>

#include <opencv2/core.hpp>

#include "detection/engine_context.h"

namespace detection {

inline constexpr const char* PREVIEW_WINDOW_NAME = "VOze";
inline constexpr double DISPLAY_INTERVAL_S = 0.016;

// The live preview window "VOze" of one run, owned by the thread that reports
// results: opened when the preview box is ticked, refreshed at most every
// DISPLAY_INTERVAL_S, closed when the box is unticked or the run ends.
class LivePreview {
  public:
    explicit LivePreview(double start_time_s) : last_display_time_s_(start_time_s) {}

    // One step for one result. `window_size` is asked only when the window is
    // opened (it may throw: the failure is the caller's per-result failure);
    // `image` is what to show now, empty for nothing.
    void update(EngineContext& engine, const std::function<cv::Size()>& window_size,
                const cv::Mat& image, double now_s);

    // At the end of the run: closes every image window if this run opened one.
    void close(EngineContext& engine);

  private:
    double last_display_time_s_;
    bool window_created_ = false;
};

}  // namespace detection
