/*
 * Checks the text helpers of the template scaler with fixed input and expected strings, comparing
 * as UTF-8 so that Chinese names are covered too.
 */
#include <optional>
#include <string>

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

#include "tools/template_scaler/save_naming.h"
#include "tools/template_scaler/utf8_path.h"

namespace template_scaler {
namespace {

TEST(ProposedFileName, InsertsScaledSizeBeforeTheExtension) {
    struct Case {
        const char* template_path;
        PixelSize size;
        const char* proposed;
        const char* extension;
    };
    // The extension starts at the last dot and keeps its case: a.b.BMP at 1 by 2 splits into a.b
    // and .BMP, giving a.b_scaled_1x2.BMP. Without a dot the extension is empty and the size ends
    // the name.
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
    // cv::Mat takes rows before columns, so this image is 192 wide.
    EXPECT_EQ(shape_text(cv::Mat(108, 192, CV_8UC3)), "(108, 192, 3)");
    EXPECT_EQ(shape_text(cv::Mat(67, 133, CV_8UC3)), "(67, 133, 3)");
}

}  // namespace
}  // namespace template_scaler
