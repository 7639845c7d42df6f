#pragma once

#include <filesystem>

#include <opencv2/core.hpp>

namespace imaging {

inline constexpr int JPEG_QUALITY = 75;

// Writes an 8-bit BGR image to `file_path` in the format that the file name's
// extension names (PNG for .png, JPEG at quality 75 for .jpg and .jpeg, BMP for
// .bmp, and whatever else OpenCV's encoders know). Any path works, Chinese
// included. The image is encoded in memory first and written through the one
// atomic writer (common/atomic_file.h: a temporary file beside the target,
// flushed to disk, then renamed over it), so a failure never leaves a broken
// or half-written file in place of an existing one.
// Throws std::runtime_error with a description on any failure
// (common::FileError for the file's own failures).
void write_image_file(const std::filesystem::path& file_path, const cv::Mat& bgr_image);

}  // namespace imaging
