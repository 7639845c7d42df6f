#pragma once

#include <array>
#include <cstddef>

namespace detection {

// The timestamps (seconds) of the last FRAME_TIME_RING_SIZE frames; adding one
// more pushes the oldest out.
class FrameTimeRing {
  public:
    static constexpr std::size_t FRAME_TIME_RING_SIZE = 30;

    void add(double time_s) noexcept {
        times_[(first_ + count_) % FRAME_TIME_RING_SIZE] = time_s;
        if (count_ < FRAME_TIME_RING_SIZE) {
            ++count_;
        } else {
            first_ = (first_ + 1) % FRAME_TIME_RING_SIZE;
        }
    }
    std::size_t size() const noexcept { return count_; }
    double oldest() const noexcept { return times_[first_]; }
    double newest() const noexcept {
        return times_[(first_ + count_ + FRAME_TIME_RING_SIZE - 1) % FRAME_TIME_RING_SIZE];
    }

  private:
    std::array<double, FRAME_TIME_RING_SIZE> times_{};
    std::size_t first_ = 0;
    std::size_t count_ = 0;
};

}  // namespace detection
