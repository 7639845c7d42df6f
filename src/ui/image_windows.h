#pragma once

#include <QImage>
#include <QString>

#include <opencv2/core.hpp>

namespace ui {

// Named image windows, in the manner of OpenCV's named windows. Every function
// may be called from any thread: it copies what it needs and posts the work to
// the GUI thread, where the calls run in the order they were made. A window is
// created by the first call that names it; a call naming a window that the user
// has closed shows or changes that window again. Calls made without a
// QApplication are ignored.

// Shows an 8-bit BGR, BGRA or grey image. Throws std::invalid_argument, on the
// calling thread, for other image types.
void show_image(const QString& window_name, const cv::Mat& image);
// The same for an image drawn with Qt (text in Qt's fonts).
void show_image(const QString& window_name, QImage image);

// Shows the window with `waiting_text` on black and no image (until the next
// show_image), without taking the focus.
void show_waiting_window(const QString& window_name, const QString& waiting_text);

// Gives the window a fixed size; the image is then scaled to fit it.
void resize_window(const QString& window_name, int width_px, int height_px);

// Keeps the window above other windows.
void make_window_topmost(const QString& window_name);

void destroy_window(const QString& window_name);
void destroy_all_windows();

}  // namespace ui
