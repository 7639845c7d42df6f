#include "detection/report/score_feed.h"

#include <algorithm>
#include <utility>

namespace detection {

void ScoreFeed::push(const ScoreSample& sample) {
    const std::lock_guard lock(mutex_);
    if (pending_.size() >= MAX_PENDING) {
        // Drop the older half of the score points in one go, so that this
        // happens once per MAX_PENDING / 2 samples and not on every push.
        const auto half = pending_.begin() + static_cast<std::ptrdiff_t>(pending_.size() / 2);
        const auto kept = std::remove_if(pending_.begin(), half, [](const ScoreSample& s) {
            return s.kind == ScoreSample::Kind::Score;
        });
        pending_.erase(kept, half);
    }
    pending_.push_back(sample);
}

std::vector<ScoreSample> ScoreFeed::take() {
    // The vector left behind keeps a capacity, allocated here and not under
    // the lock, so that pushes after a take do not grow it from nothing.
    std::vector<ScoreSample> batch;
    batch.reserve(TAKE_CAPACITY);
    {
        const std::lock_guard lock(mutex_);
        batch.swap(pending_);
    }
    return batch;
}

}  // namespace detection
