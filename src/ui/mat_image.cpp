/*
 * Converts OpenCV pixels by laying a borrowed QImage over them and deep-copying it before the
 * pixels can go away.
 */
#include "ui/mat_image.h"

#include <stdexcept>

#include <opencv2/imgproc.hpp>

namespace ui {
namespace {

// Borrows the pixels, so `pixels` must outlive the result. The explicit step matters: five RGB
// pixels take 15 bytes, while QImage would otherwise assume rows padded to 16.
QImage wrap(const cv::Mat& pixels, QImage::Format format) {
    return QImage(pixels.data, pixels.cols, pixels.rows, static_cast<qsizetype>(pixels.step),
                  format);
}

}  // namespace

QImage to_qimage(const cv::Mat& image) {
    // Checked before the depth, so an empty image of any type never throws.
    if (image.empty()) {
        return {};
    }
    if (image.depth() != CV_8U) {
        throw std::invalid_argument("只能显示 8 位图像");
    }
    cv::Mat converted;
    switch (image.channels()) {
        case 1:
            return wrap(image, QImage::Format_Grayscale8).copy();
        case 3:
            cv::cvtColor(image, converted, cv::COLOR_BGR2RGB);
            break;
        case 4:
            cv::cvtColor(image, converted, cv::COLOR_BGRA2RGB);
            break;
        default:
            throw std::invalid_argument("不支持的图像通道数");
    }
    return wrap(converted, QImage::Format_RGB888).copy();
}

}  // namespace ui
