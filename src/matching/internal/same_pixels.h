#pragma once

// Whether two images hold the same pixels (size, type and every byte), for the
// per-thread caches that keep what a template costs to prepare. Internal to
// the matching library.

#include <cstddef>
#include <cstring>

#include <opencv2/core.hpp>

namespace matching::detail {

inline bool same_pixels(const cv::Mat& a, const cv::Mat& b) {
    if (a.size() != b.size() || a.type() != b.type()) return false;
    const std::size_t row_bytes = static_cast<std::size_t>(a.cols) * a.elemSize();
    for (int y = 0; y < a.rows; ++y) {
        if (std::memcmp(a.ptr(y), b.ptr(y), row_bytes) != 0) return false;
    }
    return true;
}

}  // namespace matching::detail
