/*
 * Checks the conversions at the border between Qt and the other libraries: OpenCV matrices to
 * QImage, and QString to filesystem paths and back. Pixels are compared as colours, paths both as
 * text and by opening a real file in the temporary directory.
 */
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <QString>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include "ui/mat_image.h"
#include "ui/path_text.h"

namespace ui {
namespace {

TEST(ToQImage, CopiesPixelsInRgbOrder) {
    cv::Mat bgr(1, 2, CV_8UC3);
    bgr.at<cv::Vec3b>(0, 0) = {255, 0, 0};  // blue
    bgr.at<cv::Vec3b>(0, 1) = {0, 0, 255};  // red
    cv::Mat bgra;
    cv::cvtColor(bgr, bgra, cv::COLOR_BGR2BGRA);
    // The conversion filled alpha with 255; at 0, a result that honoured alpha would not compare
    // equal to opaque blue.
    bgra.at<cv::Vec4b>(0, 0)[3] = 0;  // alpha is ignored

    for (cv::Mat source : {bgr, bgra}) {
        SCOPED_TRACE(source.channels());
        const QImage image = to_qimage(source);
        // source shares its pixels with bgr or bgra, so this overwrites the matrix that was
        // converted. The bgra pixels were made before the loop and are still intact for the second
        // pass.
        source.setTo(cv::Scalar::all(7));  // the copy owns its pixels
        ASSERT_EQ(image.size(), QSize(2, 1));
        EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(0, 0, 255));
        EXPECT_EQ(QColor(image.pixel(1, 0)), QColor(255, 0, 0));
    }

    const cv::Mat grey(3, 2, CV_8UC1, cv::Scalar(200));
    const QImage grey_image = to_qimage(grey);
    EXPECT_EQ(grey_image.size(), QSize(2, 3));
    EXPECT_EQ(QColor(grey_image.pixel(1, 2)), QColor(200, 200, 200));

    EXPECT_TRUE(to_qimage(cv::Mat()).isNull());
    EXPECT_THROW(to_qimage(cv::Mat(2, 2, CV_8UC2)), std::invalid_argument);
    EXPECT_THROW(to_qimage(cv::Mat(2, 2, CV_32FC3)), std::invalid_argument);
}

TEST(PathText, ChinesePathsSurviveBothWays) {
    const QString text = QStringLiteral("模板/扣篮 4k_缩放.png");
    const std::filesystem::path path = to_path(text);
    EXPECT_TRUE(path.filename() == std::filesystem::path(u8"扣篮 4k_缩放.png"));
    EXPECT_EQ(to_qstring(path), text);

    // The converted path opens the file of that name.
    const auto dir = std::filesystem::temp_directory_path() / to_path(QStringLiteral("路径_测试"));
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // check below.
    std::ofstream(dir / u8"文件.txt") << "x";
    EXPECT_TRUE(std::filesystem::exists(to_path(to_qstring(dir) + QStringLiteral("/文件.txt"))));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ui
