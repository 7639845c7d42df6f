#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include <opencv2/core.hpp>

namespace imaging {

// Loads a colour PNG, JPEG or BMP file as 3-channel BGR, dropping any alpha
// channel. Grey, grey+alpha and palette images give nothing, as do other
// formats and missing, empty, unreadable or corrupt files. Never throws. Any
// path loads, including paths with non-ASCII characters: the bytes are read
// through std::filesystem and decoded from memory.
std::optional<cv::Mat> cv2_imread(const std::filesystem::path& file_path);

// The same rule applied to bytes already in memory.
std::optional<cv::Mat> decode_colour_image(const std::vector<unsigned char>& bytes);

// Whether the bytes start like a colour PNG, JPEG or BMP file, the only kind
// decode_colour_image decodes: when it still gives nothing, the image inside
// is damaged.
bool looks_like_colour_image(const std::vector<unsigned char>& bytes);

// Scales an image down to fit max_width (width and height truncated), with
// INTER_AREA; an image not wider than max_width is returned as it is.
inline constexpr int DEFAULT_DISPLAY_WIDTH_PX = 800;
cv::Mat resize_display(const cv::Mat& image, int max_width = DEFAULT_DISPLAY_WIDTH_PX);

}  // namespace imaging
