#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

#include <opencv2/core.hpp>

#include "detection/frame_sink.h"

namespace capture {

// One kept frame: 8-bit BGR, shared with nobody who changes it.
struct CapturedFrame {
    cv::Mat image;
    double timestamp_s = 0.0;
};

inline constexpr double CAPTURE_SPAN_S = 1.5;
// Upper bound of the pixel memory kept. At the capture rate of 100 frames per
// second a 1.5 s span of a large region would need more; the oldest frames go
// first then, and the span is shorter.
inline constexpr std::size_t CAPTURE_MAX_BYTES = std::size_t{256} * 1024 * 1024;

// The frames of the last `span_s` seconds, newest last. Every frame pushed is
// kept (a frame equal to the one before it shares that one's pixels, so an
// unchanged picture costs no memory); frames older than the span before the
// newest are dropped, and so are the oldest whenever the pixel memory would
// exceed `max_bytes`. A frame of another size than the newest starts the ring
// afresh (the region changed). Thread-safe: pushed from a grabbing thread,
// read from the GUI thread; a push copies no pixels and waits only for the
// ring's own short lock.
class FrameRing final : public detection::FrameSink {
  public:
    explicit FrameRing(double span_s = CAPTURE_SPAN_S, std::size_t max_bytes = CAPTURE_MAX_BYTES);

    void on_frame(const cv::Mat& frame, double timestamp_s) override;

    // The frames now kept, oldest first (they share the ring's pixels).
    std::vector<CapturedFrame> frames() const;
    void clear();

    std::size_t size() const;
    // Pixel bytes held, counting shared pixels once.
    std::size_t bytes() const;

  private:
    struct Entry {
        CapturedFrame frame;
        bool owns_pixels = true;  // false: shares the pixels of the entry before it
    };

    void drop_front_locked();
    static std::size_t pixel_bytes(const cv::Mat& image);

    const double span_s_;
    const std::size_t max_bytes_;
    mutable std::mutex mutex_;
    std::deque<Entry> entries_;
    std::size_t bytes_ = 0;
};

}  // namespace capture
