#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include <opencv2/core.hpp>

#include "detection/frame/set_decision.h"
#include "detection/pipeline_records.h"
#include "detection/template_set.h"

namespace detection {

// Whether two frames hold the same pixels: same size, same type, every byte
// equal. A plain comparison of the rows, far cheaper than a match.
bool same_pixels(const cv::Mat& a, const cv::Mat& b);

// Compares every grab of a run with the one before it, exactly, once, on the
// grabbing thread; the still-picture watch and the matching workers use its
// answer instead of comparing or hashing again. Used by one thread.
class GrabSequence {
  public:
    // Keeps `frame` (sharing its pixels: frames are never changed once built)
    // for the comparison with the next grab.
    GrabIdentity next(const cv::Mat& frame);

    // The kept frame is about to be changed in place (a match marked on it):
    // keep a copy of it as it was grabbed.
    void keep_own_copy();

  private:
    cv::Mat previous_;
    std::uint64_t grabs_ = 0;
    std::uint64_t picture_id_ = 0;
};

// The decision of the last picture decided in a run, for later grabs of the
// same picture: a screen that did not change needs no match, and gets exactly
// the answer a match would give. Only reused for a grab that repeats the grab
// before it, of the same picture number, under the same template (the same
// shared image) and the same threshold; anything else is decided afresh.
// Shared by the run's matching workers: any worker reuses what another decided.
class RepeatedFrameDecision {
  public:
    // The remembered decision if `grab` repeats the remembered picture under
    // the same template and threshold.
    std::optional<SetDecision> reuse(const GrabIdentity& grab,
                                     const std::shared_ptr<const TemplateSet>& templates,
                                     double threshold) const;

    // Keeps the decision of picture `grab.picture_id`.
    void remember(const GrabIdentity& grab, std::shared_ptr<const TemplateSet> templates,
                  double threshold, const SetDecision& decision);

  private:
    mutable std::mutex mutex_;
    bool has_decision_ = false;
    std::uint64_t picture_id_ = 0;
    std::shared_ptr<const TemplateSet> templates_;
    double threshold_ = 0.0;
    SetDecision decision_;
};

}  // namespace detection
