#pragma once

#include <string>

namespace template_scaler {

// Templates are cut on a screen of this size; scale factors always relate the
// target screen to it.
inline constexpr long long REFERENCE_SCREEN_WIDTH_PX = 1920;
inline constexpr long long REFERENCE_SCREEN_HEIGHT_PX = 1080;

struct PixelSize {
    long long width_px = 0;
    long long height_px = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

struct AspectRatio {
    long long width = 0;
    long long height = 0;
    friend bool operator==(const AspectRatio&, const AspectRatio&) = default;
};

// (width / g, height / g) with g the greatest common divisor; 0:0 for 0 by 0.
AspectRatio calculate_aspect_ratio(long long width, long long height);

// Nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
// Throws std::overflow_error when the result does not fit a long long.
long long round_half_even(double value);

struct ScaleResult {
    double width_scale = 0.0;
    double height_scale = 0.0;
    PixelSize new_size;
};

// Factors target / reference, and the template size times them, rounded half
// to even. Targets are not checked: 0 gives 0, negatives give negatives.
ScaleResult calculate_scale(PixelSize template_size, PixelSize target_screen);

// Largest output image the utility makes: far beyond any screen, yet small
// enough that a mistyped size fails cleanly instead of exhausting memory.
inline constexpr long long MAX_OUTPUT_SIDE_PX = 65535;
inline constexpr long long MAX_OUTPUT_PIXELS = 100'000'000;

// Throws std::length_error when `size` exceeds the limits above.
void check_output_size(PixelSize size);

// A factor with exactly four decimals, as shown to the user.
std::string format_scale(double scale);

// "{width}×{height}"
std::string size_text(PixelSize size);

// The twelve lines of the calculation result dialog, joined by '\n'.
std::string scale_result_text(PixelSize template_size, PixelSize target_screen,
                              const ScaleResult& result);

}  // namespace template_scaler
