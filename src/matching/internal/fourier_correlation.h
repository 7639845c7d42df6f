#pragma once

// Cross-correlation of a 3-channel 8-bit frame with a template in the
// frequency domain, in double precision: for every window (x, y) the sum over
// all pixels and channels of template * frame, with a proven bound on its
// error. The template's spectra are kept per thread and reused while the same
// template is matched against frames of the same size, so a frame costs three
// forward transforms and one inverse.

#include <opencv2/core.hpp>

namespace matching {

struct Correlation {
    // (frame.rows - templ.rows + 1) x (frame.cols - templ.cols + 1), CV_64F.
    // Points into per-thread storage that the next call on this thread reuses.
    cv::Mat values;
    // No value differs from the exact integer correlation by more than this.
    double error_bound = 0.0;
};

// Requires two non-empty CV_8UC3 images with the template no larger than the
// frame in either direction.
Correlation correlate_in_frequency_domain(const cv::Mat& frame, const cv::Mat& templ);

}  // namespace matching
