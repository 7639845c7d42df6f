#pragma once

#include <memory>
#include <optional>

#include <opencv2/core.hpp>

#include "matching/template_search.h"

namespace detection {

// Whether two frames hold the same pixels: same size, same type, every byte
// equal. A plain comparison of the rows, far cheaper than a match.
bool same_pixels(const cv::Mat& a, const cv::Mat& b);

// The decision of the last frame a worker decided, for the next frame if it is
// the same picture: a screen that did not change since the last grab needs no
// match, and gets exactly the answer a match would give. Only reused against
// the same template (the same shared image) and the same threshold; anything
// else is decided afresh. One per worker thread; not thread-safe.
class RepeatedFrameDecision {
  public:
    // The remembered decision if `frame` repeats the remembered frame under the
    // same template and threshold.
    std::optional<matching::ThresholdDecision> reuse(const cv::Mat& frame,
                                                     const std::shared_ptr<const cv::Mat>& templ,
                                                     double threshold) const;

    // Keeps `frame` (sharing its pixels: frames are never changed once built)
    // and its decision.
    void remember(const cv::Mat& frame, std::shared_ptr<const cv::Mat> templ, double threshold,
                  const matching::ThresholdDecision& decision);

  private:
    cv::Mat frame_;
    std::shared_ptr<const cv::Mat> templ_;
    double threshold_ = 0.0;
    matching::ThresholdDecision decision_;
};

}  // namespace detection
