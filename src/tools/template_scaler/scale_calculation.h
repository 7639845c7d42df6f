#pragma once

#include <string>

#include "imaging/template_scaling.h"

namespace template_scaler {

// The arithmetic is the one every template of the system is scaled with.
using imaging::calculate_scale;
using imaging::check_output_size;
using imaging::MAX_OUTPUT_PIXELS;
using imaging::MAX_OUTPUT_SIDE_PX;
using imaging::PixelSize;
using imaging::REFERENCE_SCREEN_HEIGHT_PX;
using imaging::REFERENCE_SCREEN_WIDTH_PX;
using imaging::round_half_even;
using imaging::ScaleResult;
using imaging::size_text;

struct AspectRatio {
    long long width = 0;
    long long height = 0;
    friend bool operator==(const AspectRatio&, const AspectRatio&) = default;
};

// (width / g, height / g) with g the greatest common divisor; 0:0 for 0 by 0.
AspectRatio calculate_aspect_ratio(long long width, long long height);

// A factor with exactly four decimals, as shown to the user.
std::string format_scale(double scale);

// The twelve lines of the calculation result dialog, joined by '\n'.
std::string scale_result_text(PixelSize template_size, PixelSize target_screen,
                              const ScaleResult& result);

}  // namespace template_scaler
