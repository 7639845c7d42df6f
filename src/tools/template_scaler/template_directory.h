#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <opencv2/core.hpp>

#include "tools/template_scaler/scale_calculation.h"

namespace template_scaler {

// The screen size of a game resolution: "1k" 1920×1080, "2k" 2560×1440,
// "4k" 3840×2160; nothing for another text.
std::optional<PixelSize> resolution_screen(const std::string& resolution);

// A template cut at the 1920×1080 reference, scaled for the resolution's
// screen exactly as the utility does it (calculate_scale: factors
// target / reference, sizes rounded half to even; resize with INTER_AREA).
// Throws std::invalid_argument for an unknown resolution or an empty image.
cv::Mat scale_for_resolution(const cv::Mat& reference_template, const std::string& resolution);

// Stores an image as a template file: the folder is created when missing, a
// file already there is first kept as "<file>.bak" (replacing an older
// .bak), and the image is written through a temporary file and a rename
// (write_image_file), in the format of the path's extension. Returns the
// .bak path when one was made. Throws std::runtime_error on any failure; the
// file in place is then unchanged.
std::optional<std::filesystem::path> save_template_file(const std::filesystem::path& path,
                                                        const cv::Mat& bgr_image);

}  // namespace template_scaler
