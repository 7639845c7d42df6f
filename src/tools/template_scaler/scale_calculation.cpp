#include "tools/template_scaler/scale_calculation.h"

#include <cstdio>
#include <iterator>
#include <numeric>

namespace template_scaler {
namespace {

constexpr int SCALE_DECIMALS = 4;

}  // namespace

AspectRatio calculate_aspect_ratio(long long width, long long height) {
    const long long g = std::gcd(width, height);
    if (g == 0) {
        return {0, 0};
    }
    return {width / g, height / g};
}

std::string format_scale(double scale) {
    const int length = std::snprintf(nullptr, 0, "%.*f", SCALE_DECIMALS, scale);
    std::string text(static_cast<std::size_t>(length), '\0');
    std::snprintf(text.data(), text.size() + 1, "%.*f", SCALE_DECIMALS, scale);
    return text;
}

std::string scale_result_text(PixelSize template_size, PixelSize target_screen,
                              const ScaleResult& result) {
    const PixelSize reference{REFERENCE_SCREEN_WIDTH_PX, REFERENCE_SCREEN_HEIGHT_PX};
    const std::string width_scale = format_scale(result.width_scale);
    const std::string height_scale = format_scale(result.height_scale);
    const std::string lines[] = {
        "原始模板尺寸: " + size_text(template_size),
        "原始参考分辨率: " + size_text(reference),
        "目标屏幕分辨率: " + size_text(target_screen),
        "",
        "屏幕宽度比例: " + width_scale + " (原始屏幕宽 " + std::to_string(reference.width_px) +
            " → 目标屏幕宽 " + std::to_string(target_screen.width_px) + ")",
        "屏幕高度比例: " + height_scale + " (原始屏幕高 " + std::to_string(reference.height_px) +
            " → 目标屏幕高 " + std::to_string(target_screen.height_px) + ")",
        "",
        "模板宽度: " + std::to_string(template_size.width_px) + " × " + width_scale + " = " +
            std::to_string(result.new_size.width_px),
        "模板高度: " + std::to_string(template_size.height_px) + " × " + height_scale + " = " +
            std::to_string(result.new_size.height_px),
        "",
        "按屏幕比例缩放后的模板尺寸:",
        size_text(result.new_size),
    };
    std::string text = lines[0];
    for (std::size_t i = 1; i < std::size(lines); ++i) {
        text += '\n';
        text += lines[i];
    }
    return text;
}

}  // namespace template_scaler
