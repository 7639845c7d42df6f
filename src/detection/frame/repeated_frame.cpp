/*
 * Numbers the grabbed pictures by comparing each with the one before, and lets a decision be
 * reused while the picture, template set and threshold stay the same. The number from GrabSequence
 * is what ties a remembered decision to later grabs.
 */
#include "detection/frame/repeated_frame.h"

#include <cstring>
#include <utility>

namespace detection {

bool same_pixels(const cv::Mat& a, const cv::Mat& b) {
    if (a.size() != b.size() || a.type() != b.type() || a.dims > 2 || b.dims > 2) return false;
    // Two headers over the same pixels need no byte comparison.
    if (a.data == b.data && a.step == b.step) return true;
    const std::size_t row_bytes = static_cast<std::size_t>(a.cols) * a.elemSize();
    if (a.isContinuous() && b.isContinuous()) {
        return std::memcmp(a.data, b.data, row_bytes * static_cast<std::size_t>(a.rows)) == 0;
    }
    // Rows may have padding between them, so only the pixel bytes of each are compared.
    for (int y = 0; y < a.rows; ++y) {
        if (std::memcmp(a.ptr(y), b.ptr(y), row_bytes) != 0) return false;
    }
    return true;
}

GrabIdentity GrabSequence::next(const cv::Mat& frame) {
    ++grabs_;
    const bool unchanged = !previous_.empty() && same_pixels(frame, previous_);
    // Grabs A, A, B get the numbers 1, 1, 3: a repeat keeps the number of the grab that first
    // showed the picture.
    if (!unchanged) picture_id_ = grabs_;
    previous_ = frame;
    return {unchanged, picture_id_};
}

void GrabSequence::keep_own_copy() {
    // Must run before the pixels are changed, or the copy would hold the change too.
    previous_ = previous_.clone();
}

std::optional<SetDecision> RepeatedFrameDecision::reuse(
    const GrabIdentity& grab, const std::shared_ptr<const TemplateSet>& templates,
    double threshold) const {
    if (!grab.unchanged) return std::nullopt;
    const std::lock_guard lock(mutex_);
    // Sets are compared by pointer, so a new set object with equal content is decided afresh.
    if (!has_decision_ || grab.picture_id != picture_id_ || templates != templates_ ||
        threshold != threshold_) {
        return std::nullopt;
    }
    return decision_;
}

void RepeatedFrameDecision::remember(const GrabIdentity& grab,
                                     std::shared_ptr<const TemplateSet> templates, double threshold,
                                     const SetDecision& decision) {
    const std::lock_guard lock(mutex_);
    // A worker that took long may finish after another decided a later
    // picture: the later one stays, since the next grabs repeat that one.
    if (has_decision_ && grab.picture_id < picture_id_) return;
    has_decision_ = true;
    picture_id_ = grab.picture_id;
    templates_ = std::move(templates);
    threshold_ = threshold;
    decision_ = decision;
}

}  // namespace detection
