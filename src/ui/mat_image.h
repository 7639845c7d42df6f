#pragma once

#include <QImage>

#include <opencv2/core.hpp>

namespace ui {

// Deep copy of an 8-bit OpenCV image as a QImage in RGB order: BGR (3 channels)
// and BGRA (4 channels, alpha dropped) become RGB888, grey becomes Grayscale8.
// The copy owns its pixels, so it may cross threads. Throws std::invalid_argument
// for other depths or channel counts; an empty image gives a null QImage.
QImage to_qimage(const cv::Mat& image);

}  // namespace ui
