/*
 * Computes how large a template cut on the reference screen must be on another screen, and resizes
 * it to that size. scale_for_resolution runs the whole path: the resolution name becomes a screen
 * size, calculate_scale turns that into factors and a rounded size, check_output_size bounds it,
 * and only then does OpenCV allocate and resample. The functions share no state, and bad input
 * leaves them as exceptions, except in resolution_screen, which returns nothing for an unknown
 * name.
 */
#include "imaging/template_scaling.h"

#include <cmath>
#include <stdexcept>

#include <opencv2/imgproc.hpp>

#include "imaging/game_resolution.h"

namespace imaging {
namespace {

// 2^63: the first double beyond the long long range.
constexpr double LONG_LONG_LIMIT = 9223372036854775808.0;

}  // namespace

long long round_half_even(double value) {
    // nearbyint rounds in the default mode, to nearest with ties to even.
    const double rounded = std::nearbyint(value);
    // Written as a negated range test so that NaN, for which both comparisons are false, also
    // throws. Casting a double outside the range to long long would be undefined behaviour.
    if (!(rounded >= -LONG_LONG_LIMIT && rounded < LONG_LONG_LIMIT)) {
        throw std::overflow_error("计算出的尺寸超出范围");
    }
    return static_cast<long long>(rounded);
}

ScaleResult calculate_scale(PixelSize template_size, PixelSize target_screen) {
    // With a target 960 wide the width factor is 960 / 1920 = 0.5, so a template 5 wide gives 2.5
    // and becomes 2, while one 7 wide gives 3.5 and becomes 4.
    ScaleResult result;
    result.width_scale = static_cast<double>(target_screen.width_px) /
                         static_cast<double>(REFERENCE_SCREEN_WIDTH_PX);
    result.height_scale = static_cast<double>(target_screen.height_px) /
                          static_cast<double>(REFERENCE_SCREEN_HEIGHT_PX);
    // Size times factor, not size times target over reference: the two differ
    // in the last bit, and that decides halves.
    result.new_size.width_px =
        round_half_even(static_cast<double>(template_size.width_px) * result.width_scale);
    result.new_size.height_px =
        round_half_even(static_cast<double>(template_size.height_px) * result.height_scale);
    return result;
}

void check_output_size(PixelSize size) {
    // Both limits are inclusive: 20000×5000 is exactly 100,000,000 pixels and passes. The sides
    // are tested first, so oversized ones throw before the product is formed.
    if (size.width_px > MAX_OUTPUT_SIDE_PX || size.height_px > MAX_OUTPUT_SIDE_PX ||
        size.width_px * size.height_px > MAX_OUTPUT_PIXELS) {
        throw std::length_error("目标尺寸过大: " + size_text(size));
    }
}

std::string size_text(PixelSize size) {
    return std::to_string(size.width_px) + "×" + std::to_string(size.height_px);
}

std::optional<PixelSize> resolution_screen(const std::string& resolution) {
    const auto known = game_resolution(resolution);
    if (!known) return std::nullopt;
    return PixelSize{known->screen_width_px, known->screen_height_px};
}

cv::Mat scale_for_resolution(const cv::Mat& reference_template, const std::string& resolution) {
    const auto screen = resolution_screen(resolution);
    if (!screen) throw std::invalid_argument("未知的分辨率: " + resolution);
    if (reference_template.empty()) throw std::invalid_argument("模板图片为空");
    const ScaleResult scale =
        calculate_scale({reference_template.cols, reference_template.rows}, *screen);
    // Has to come before the narrowing to int below, which relies on sides of at most 65535.
    check_output_size(scale.new_size);
    // A very thin template can round away: a side of 1 at factor 0.5 gives 0.5, which rounds to
    // the even 0.
    if (scale.new_size.width_px <= 0 || scale.new_size.height_px <= 0) {
        throw std::invalid_argument("缩放后的模板尺寸为0");
    }
    cv::Mat scaled;
    cv::resize(reference_template, scaled,
               cv::Size(static_cast<int>(scale.new_size.width_px),
                        static_cast<int>(scale.new_size.height_px)),
               0, 0, cv::INTER_AREA);
    return scaled;
}

}  // namespace imaging
