#pragma once

#include <filesystem>
#include <string>

#include <opencv2/core.hpp>

#include "tools/template_scaler/scale_calculation.h"

namespace template_scaler {

// The extension of the template's file name, with its dot; empty when it has none.
std::filesystem::path template_extension(const std::filesystem::path& template_path);

// "{name}_scaled_{width}x{height}{ext}", with name and extension taken from the
// template's file name.
std::filesystem::path proposed_file_name(const std::filesystem::path& template_path,
                                         PixelSize scaled_size);

// Height, width and channel count written as "(108, 192, 3)".
std::string shape_text(const cv::Mat& image);

}  // namespace template_scaler
