#pragma once

#include <string>

#include <opencv2/core.hpp>

namespace detection {

// Named image windows ("VOze" here), in the manner of OpenCV's named windows.
// Callable from any thread; an implementation runs the work on the GUI thread
// and copies the image before it crosses threads.
class ImageWindows {
  public:
    virtual ~ImageWindows() = default;

    // Creates the window, empty and resizable, unless it exists.
    virtual void open_window(const std::string& name) = 0;
    virtual void set_topmost(const std::string& name) = 0;
    virtual void resize_window(const std::string& name, int width_px, int height_px) = 0;
    // Shows the image in the window, creating the window if needed.
    virtual void show_image(const std::string& name, const cv::Mat& image) = 0;
    virtual void destroy_window(const std::string& name) = 0;
    virtual void destroy_all_windows() = 0;
};

}  // namespace detection
