#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include <opencv2/core.hpp>

namespace imaging {

// Loads a colour PNG, JPEG or BMP file as 3-channel BGR, dropping any alpha
// channel. Grey, grey+alpha and palette images give nothing, as do other
// formats, missing, empty, unreadable or corrupt files, and images whose header
// states a side beyond MAX_DECODED_SIDE_PX. Never throws. Any
// path loads, including paths with non-ASCII characters: the bytes are read
// through std::filesystem and decoded from memory.
std::optional<cv::Mat> cv2_imread(const std::filesystem::path& file_path);

// The same rule applied to bytes already in memory.
std::optional<cv::Mat> decode_colour_image(const std::vector<unsigned char>& bytes);

// Whether the bytes start like a colour PNG, JPEG or BMP file, the only kind
// decode_colour_image decodes: when it still gives nothing, the image inside
// is damaged.
bool looks_like_colour_image(const std::vector<unsigned char>& bytes);

// The width and height an image file's header states (PNG, JPEG, BMP), read
// without decoding; nothing when the header is not one of those or is cut off.
std::optional<cv::Size> image_header_size(const std::vector<unsigned char>& bytes);

// The largest side decode_colour_image decodes: a header that claims more is
// refused before any pixel memory is taken (a 16384 x 16384 colour image is
// 768 MB).
inline constexpr int MAX_DECODED_SIDE_PX = 16384;

// Scales an image down to fit max_width (width and height truncated), with
// INTER_AREA; an image not wider than max_width is returned as it is.
inline constexpr int DEFAULT_DISPLAY_WIDTH_PX = 800;
cv::Mat resize_display(const cv::Mat& image, int max_width = DEFAULT_DISPLAY_WIDTH_PX);

}  // namespace imaging
