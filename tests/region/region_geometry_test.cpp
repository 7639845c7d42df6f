#include "region/region_geometry.h"
#include "region/region_annotation.h"

#include <gtest/gtest.h>

namespace region {
namespace {

TEST(RegionGeometry, DragsInAnyDirectionGiveTheSameRectangle) {
    const DesktopRect expected{-300, 40, 120, 60};
    EXPECT_EQ(rect_from_drag(-300, 40, -180, 100), expected);
    EXPECT_EQ(rect_from_drag(-180, 100, -300, 40), expected);
    EXPECT_EQ(rect_from_drag(-180, 40, -300, 100), expected);
}

TEST(RegionGeometry, OnlySelectionsLargerThanTenByTenAreKept) {
    struct Case {
        int width;
        int height;
        bool accepted;
    };
    for (const Case& c : {Case{11, 11, true}, Case{10, 11, false}, Case{11, 10, false},
                          Case{0, 0, false}, Case{500, 300, true}}) {
        EXPECT_EQ(is_acceptable_selection({0, 0, c.width, c.height}), c.accepted)
            << c.width << "x" << c.height;
    }
    EXPECT_EQ(size_info_text({-5, 7, 11, 12}), "X: -5 Y: 7\n宽: 11 高: 12");
}

TEST(RegionGeometry, OverlayCoversEveryMonitor) {
    // Primary at the origin, a second monitor to its left.
    EXPECT_EQ(bounds_of({{0, 0, 1920, 1080}, {-1920, 0, 1920, 1080}}),
              DesktopRect({-1920, 0, 3840, 1080}));
    EXPECT_EQ(bounds_of({{0, 0, 1920, 1080}, {1920, -200, 1280, 1024}}),
              DesktopRect({0, -200, 3200, 1280}));
    EXPECT_FALSE(bounds_of({}).has_value());
}

TEST(RegionGeometry, RegionTextsParseAsWholeNumbers) {
    EXPECT_EQ(parse_region_texts(" 100", "-20", "+300", "150 ").rect,
              DesktopRect({100, -20, 300, 150}));
    for (const auto& bad : {std::array<const char*, 4>{"1.5", "0", "1", "1"},
                            std::array<const char*, 4>{"1", "", "1", "1"},
                            std::array<const char*, 4>{"1", "1", "abc", "1"},
                            std::array<const char*, 4>{"1", "1", "1", "99999999999"}}) {
        const ParsedRegion parsed = parse_region_texts(bad[0], bad[1], bad[2], bad[3]);
        EXPECT_FALSE(parsed.rect.has_value());
        EXPECT_FALSE(parsed.error.empty());
    }
}

TEST(RegionGeometry, BorderLabelsAndFontSize) {
    const CornerLabels labels = border_labels({100, 200, 300, 150});
    EXPECT_EQ(labels.top_left, "(100,200)");
    EXPECT_EQ(labels.top_right, "(400,200)");
    EXPECT_EQ(labels.bottom_left, "(100,350)");
    EXPECT_EQ(labels.bottom_right, "(400,350)");
    EXPECT_EQ(border_label_point_size(250), 8);
    EXPECT_EQ(border_label_point_size(1000), 10);
    EXPECT_EQ(border_label_point_size(1920), 12);
}

TEST(RegionGeometry, ProcessorLine) {
    EXPECT_EQ(cpu_info_line("  Intel(R)   Core(TM)\ti7  CPU ", 8),
              "💻 CPU: Intel(R) Core(TM) i7 CPU | 核心数: 8个");
    EXPECT_EQ(cpu_info_line(std::nullopt, 2), "💻 CPU: 未知CPU | 核心数: 2个");
    EXPECT_EQ(cpu_info_line("ab", 2), "💻 CPU: 未知CPU | 核心数: 2个");
}

TEST(RegionAnnotation, DrawsOnACopyAndNamesTheLastPixelInside) {
    const cv::Mat grab(150, 300, CV_8UC3, cv::Scalar(0, 0, 0));
    const cv::Mat annotated = annotate_region_preview(grab, {100, 200, 300, 150});
    EXPECT_EQ(cv::countNonZero(grab.reshape(1)), 0);  // the grab itself is untouched
    EXPECT_EQ(annotated.at<cv::Vec3b>(0, 0), cv::Vec3b(0, 255, 0));
    EXPECT_EQ(annotated.at<cv::Vec3b>(149, 299), cv::Vec3b(0, 255, 0));
    EXPECT_EQ(annotated.at<cv::Vec3b>(75, 150), cv::Vec3b(0, 0, 0));  // no note on the picture
    EXPECT_EQ(region_preview_notes({100, 200, 300, 150}),
              (std::vector<std::string>{"屏幕区域: X=100 Y=200 宽=300 高=150（使用屏幕坐标系统）",
                                        "左上: (100,200)   右上: (399,200)",
                                        "左下: (100,349)   右下: (399,349)", "中心: (250,275)"}));
    EXPECT_EQ(region_preview_message({100, 200, 300, 150}),
              "区域预览已显示\n屏幕坐标: X=100 Y=200\n尺寸: "
              "300×150\n可使用'显示区域边框'开关控制边框显示");
}

}  // namespace
}  // namespace region
