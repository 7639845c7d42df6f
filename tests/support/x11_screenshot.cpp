// Saves the whole X screen of $DISPLAY as a PNG: x11_screenshot OUT.png
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    // A usage error exits with 2, a failed capture or write with 1.
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) {
        XCloseDisplay(display);
        return 1;
    }
    cv::Mat bgr(attributes.height, attributes.width, CV_8UC3);
    for (int y = 0; y < attributes.height; ++y) {
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            // Takes blue from the lowest byte and red from the third, which is OpenCV's BGR order:
            // pixel 0x112233 becomes (0x33, 0x22, 0x11). This relies on a visual with eight bits
            // per channel laid out that way.
            bgr.at<cv::Vec3b>(y, x) =
                cv::Vec3b(static_cast<uchar>(pixel & 0xff), static_cast<uchar>((pixel >> 8) & 0xff),
                          static_cast<uchar>((pixel >> 16) & 0xff));
        }
    }
    // The pixels are copied into bgr by now, so image and connection can go before the file is
    // written.
    XDestroyImage(image);
    XCloseDisplay(display);
    // imwrite chooses the format by the extension of the argument.
    return cv::imwrite(argv[1], bgr) ? 0 : 1;
}
