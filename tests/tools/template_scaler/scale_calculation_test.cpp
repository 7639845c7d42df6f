/*
 * Checks the arithmetic of the scaler without a window: the factors from target to the 1920×1080
 * reference, the rounded template size, aspect ratios, the result text and the screen lookup with
 * its fallback. Sizes go through calculate_scale, and its result is what scale_result_text prints.
 * Most checks run over tables of cases, each traced by its input.
 */
#include "tools/template_scaler/scale_calculation.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "common/stdout_flush.h"
#include "support/wait.h"
#include "tools/template_scaler/screen_resolution.h"

namespace template_scaler {
namespace {

// Each side has its own factor. For 100×50 on 2560×1440 both are 1.3333, giving 133.3 and 66.7, so
// 133×67. For 1366×768 they differ: 1366 × 0.7115 is about 971.9 and 768 × 0.7111 about 546.1, so
// 972×546.
TEST(CalculateScale, ScalesTemplateByTargetOverReferenceWithHalvesToEven) {
    struct Case {
        PixelSize template_size;
        PixelSize target;
        const char* width_scale;
        const char* height_scale;
        PixelSize expected;
    };
    const Case cases[] = {
        {{100, 50}, {2560, 1440}, "1.3333", "1.3333", {133, 67}},
        {{100, 50}, {1920, 1080}, "1.0000", "1.0000", {100, 50}},
        {{100, 50}, {3840, 2160}, "2.0000", "2.0000", {200, 100}},
        {{1366, 768}, {1366, 768}, "0.7115", "0.7111", {972, 546}},
        // width factor 0.5: 2.5 -> 2, 3.5 -> 4, 1.5 -> 2; heights 4.5 -> 4, 5.5 -> 6
        {{5, 9}, {960, 540}, "0.5000", "0.5000", {2, 4}},
        {{7, 11}, {960, 540}, "0.5000", "0.5000", {4, 6}},
        {{3, 3}, {960, 540}, "0.5000", "0.5000", {2, 2}},
        // A target of 0 is not refused here; the preview refuses the result.
        {{100, 50}, {0, 0}, "0.0000", "0.0000", {0, 0}},
        {{100, 50}, {-1920, 1080}, "-1.0000", "1.0000", {-100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(size_text(c.template_size) + " to " + size_text(c.target));
        const ScaleResult result = calculate_scale(c.template_size, c.target);
        // Compared as text with four decimals, which avoids comparing floating-point factors for
        // equality.
        EXPECT_EQ(format_scale(result.width_scale), c.width_scale);
        EXPECT_EQ(format_scale(result.height_scale), c.height_scale);
        EXPECT_EQ(result.new_size, c.expected);
    }
}

// 1366×768 shares just the divisor 2 and stays at 683:384. For 0×0 the greatest common divisor is
// 0, so that pair must come back without a division.
TEST(CalculateAspectRatio, DividesByTheGreatestCommonDivisor) {
    struct Case {
        long long width;
        long long height;
        AspectRatio expected;
    };
    const Case cases[] = {
        {1920, 1080, {16, 9}}, {2560, 1440, {16, 9}}, {1366, 768, {683, 384}}, {1280, 1024, {5, 4}},
        {100, 50, {2, 1}},     {7, 3, {7, 3}},        {0, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(calculate_aspect_ratio(c.width, c.height), c.expected)
            << c.width << "x" << c.height;
    }
}

// Eleven line breaks separate the twelve lines, three of them blank, and none follows the last.
TEST(ScaleResultText, HasTheTwelveLinesInOrder) {
    const PixelSize template_size{100, 50};
    const PixelSize target{2560, 1440};
    const std::string expected =
        "原始模板尺寸: 100×50\n"
        "原始参考分辨率: 1920×1080\n"
        "目标屏幕分辨率: 2560×1440\n"
        "\n"
        "屏幕宽度比例: 1.3333 (原始屏幕宽 1920 → 目标屏幕宽 2560)\n"
        "屏幕高度比例: 1.3333 (原始屏幕高 1080 → 目标屏幕高 1440)\n"
        "\n"
        "模板宽度: 100 × 1.3333 = 133\n"
        "模板高度: 50 × 1.3333 = 67\n"
        "\n"
        "按屏幕比例缩放后的模板尺寸:\n"
        "133×67";
    EXPECT_EQ(scale_result_text(template_size, target, calculate_scale(template_size, target)),
              expected);
}

TEST(GetScreenResolution, UsesTheLookupOrFallsBackToTheReferenceWithAConsoleLine) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(get_screen_resolution([] { return PixelSize{2560, 1440}; }), (PixelSize{2560, 1440}));
    // The console may still hold a line when the call returns; flushing before the capture ends
    // keeps a late line from being missed or landing in the next capture.
    common::flush_stdout_console(test_support::EVENT_TIMEOUT);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    testing::internal::CaptureStdout();
    // The lambda just throws, so its return type must be spelled out; it would otherwise be void
    // and not fit the lookup.
    const PixelSize fallback =
        get_screen_resolution([]() -> PixelSize { throw std::runtime_error("没有显示器"); });
    common::flush_stdout_console(test_support::EVENT_TIMEOUT);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "获取屏幕分辨率出错: 没有显示器\n");
    EXPECT_EQ(fallback, (PixelSize{1920, 1080}));
}

}  // namespace
}  // namespace template_scaler
