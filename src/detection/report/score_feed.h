#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

#include "detection/report/score_sample.h"

namespace detection {

// The hand-over of score samples from the detection threads to the plot. The
// threads append one sample at a time; the GUI thread takes everything that
// has gathered in one batch, at its own pace (the plot's repaint rate). The
// lock covers an append or the swap of two vectors, nothing longer, so a
// detection thread never waits on the GUI thread's work.
class ScoreFeed {
  public:
    // When nobody takes (the window is not drawn for a long time), the oldest
    // score points go; reaction marks are kept.
    static constexpr std::size_t MAX_PENDING = 8192;
    // Room for a few ticks of results at the highest frame rates.
    static constexpr std::size_t TAKE_CAPACITY = 256;

    void push(const ScoreSample& sample);
    std::vector<ScoreSample> take();

  private:
    std::mutex mutex_;
    std::vector<ScoreSample> pending_;
};

}  // namespace detection
