#pragma once

#include <vector>

#include <opencv2/core.hpp>

namespace matching {

// One step down a Gaussian pyramid, as OpenCV's pyrDown with its default
// border: the 5 x 5 kernel [1 4 6 4 1]^T [1 4 6 4 1] / 256 with mirrored
// borders (reflect-101), every second pixel kept, rounding to nearest; the
// result is (cols + 1) / 2 wide and (rows + 1) / 2 high. Needs OpenCV core only
// and gives the same pixels as cv::pyrDown. Requires a non-empty CV_8UC3 image.
cv::Mat pyr_down(const cv::Mat& image);

// The image itself, then num_levels - 1 successive pyr_down copies; empty for
// num_levels <= 0.
std::vector<cv::Mat> build_pyramid(const cv::Mat& image, int num_levels);

}  // namespace matching
