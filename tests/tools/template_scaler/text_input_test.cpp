#include <optional>
#include <string>

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

#include "tools/template_scaler/save_naming.h"
#include "tools/template_scaler/utf8_path.h"
#include "tools/template_scaler/whole_number.h"

namespace template_scaler {
namespace {

TEST(ParseWholeNumber, AcceptsTypedWholeNumbersOnly) {
    constexpr long long MAX = std::numeric_limits<long long>::max();
    constexpr long long MIN = std::numeric_limits<long long>::min();
    const std::pair<const char*, std::optional<long long>> cases[] = {
        {"1920", 1920},
        {" 1920\t", 1920},
        {"+5", 5},
        {"-3", -3},
        {"0", 0},
        {"007", 7},
        {"1_920", 1920},
        {"１９２０", 1920},  // full-width digits
        {"１2", 12},
        {"\u30001080\u3000", 1080},  // ideographic spaces
        {"9223372036854775807", MAX},
        {"-9223372036854775808", MIN},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"+", std::nullopt},
        {"- 1", std::nullopt},
        {"12.0", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
        {"1 2", std::nullopt},
        {"1__0", std::nullopt},
        {"_1", std::nullopt},
        {"1_", std::nullopt},
        {"\xef\xbc", std::nullopt},  // cut-off full-width character
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(parse_whole_number(text), expected) << '"' << text << '"';
    }
}

TEST(ProposedFileName, InsertsScaledSizeBeforeTheExtension) {
    struct Case {
        const char* template_path;
        PixelSize size;
        const char* proposed;
        const char* extension;
    };
    const Case cases[] = {
        {"/模板/图标.png", {133, 67}, "图标_scaled_133x67.png", ".png"},
        {"/模板/图标", {133, 67}, "图标_scaled_133x67", ""},
        {"model/4k.jpg", {3840, 2160}, "4k_scaled_3840x2160.jpg", ".jpg"},
        {"a.b.BMP", {1, 2}, "a.b_scaled_1x2.BMP", ".BMP"},
    };
    for (const Case& c : cases) {
        const auto path = path_from_utf8(c.template_path);
        EXPECT_EQ(utf8_text(proposed_file_name(path, c.size)), c.proposed) << c.template_path;
        EXPECT_EQ(utf8_text(template_extension(path)), c.extension) << c.template_path;
    }
}

TEST(ShapeText, WritesHeightWidthAndChannels) {
    EXPECT_EQ(shape_text(cv::Mat(108, 192, CV_8UC3)), "(108, 192, 3)");
    EXPECT_EQ(shape_text(cv::Mat(67, 133, CV_8UC3)), "(67, 133, 3)");
}

}  // namespace
}  // namespace template_scaler
