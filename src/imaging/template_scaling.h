#pragma once

#include <optional>
#include <string>

#include <opencv2/core.hpp>

#include "imaging/game_resolution.h"

namespace imaging {

// Templates are cut on the reference resolution's screen; scale factors
// always relate the target screen to it.
inline constexpr long long REFERENCE_SCREEN_WIDTH_PX = REFERENCE_RESOLUTION.screen_width_px;
inline constexpr long long REFERENCE_SCREEN_HEIGHT_PX = REFERENCE_RESOLUTION.screen_height_px;

struct PixelSize {
    long long width_px = 0;
    long long height_px = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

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

// Largest output image a template is scaled to: far beyond any screen, yet
// small enough that a mistyped size fails cleanly instead of exhausting memory.
inline constexpr long long MAX_OUTPUT_SIDE_PX = 65535;
inline constexpr long long MAX_OUTPUT_PIXELS = 100'000'000;

// Throws std::length_error when `size` exceeds the limits above.
void check_output_size(PixelSize size);

// "{width}×{height}"
std::string size_text(PixelSize size);

// The screen size of a game resolution (GAME_RESOLUTIONS); nothing for
// another text.
std::optional<PixelSize> resolution_screen(const std::string& resolution);

// A template cut at the 1920×1080 reference, scaled for the resolution's
// screen exactly as the template scaler does it (calculate_scale: factors
// target / reference, sizes rounded half to even; resize with INTER_AREA).
// Throws std::invalid_argument for an unknown resolution or an empty image.
cv::Mat scale_for_resolution(const cv::Mat& reference_template, const std::string& resolution);

}  // namespace imaging
