#pragma once

#include <cstdint>

#include <opencv2/core.hpp>

namespace matching::testing {

// A 3-channel image of uniform noise in [low, high), the same for the same seed.
inline cv::Mat random_image(cv::Size size, std::uint64_t seed, int low = 0, int high = 256) {
    cv::Mat image(size, CV_8UC3);
    cv::RNG rng(seed);
    rng.fill(image, cv::RNG::UNIFORM, low, high);
    return image;
}

}  // namespace matching::testing
