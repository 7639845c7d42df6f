#pragma once

#include <opencv2/core.hpp>

namespace detection {

// A tap on the frames that a detection run grabs (template capture keeps the
// last moments of them). Called on the grabbing thread right after the frame
// went to the matchers; `frame` is 8-bit BGR and is never changed afterwards,
// so the sink may keep it, sharing the pixels without a copy. An
// implementation must return at once: no waiting on other threads, no GUI.
class FrameSink {
  public:
    virtual ~FrameSink() = default;
    virtual void on_frame(const cv::Mat& frame, double timestamp_s) = 0;
};

}  // namespace detection
