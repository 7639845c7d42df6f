#pragma once

#include <filesystem>
#include <optional>

#include <opencv2/core.hpp>

namespace template_scaler {

// The shared template loader (3-channel BGR, or nothing), which in this utility
// also prints "读取图片错误: {e}" when the file does not load.
std::optional<cv::Mat> cv2_imread(const std::filesystem::path& file_path);

}  // namespace template_scaler
