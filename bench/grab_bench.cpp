// Median time of one screen grab with the platform grabber (XShm) and with a
// plain XGetImage of the same rectangle, in the same run on the same display.
// Needs DISPLAY; e.g. xvfb-run -a -s "-screen 0 1920x1080x24" build/bin/grab_bench
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/platform_error.h"
#include "platform/screen_grabber.h"

namespace {

constexpr int ROUNDS = 200;
// Runs before the clock starts, so one-time costs of the first grabs stay out of the sample.
constexpr int WARM_UP_ROUNDS = 10;
constexpr unsigned long ALL_PLANES = ~0UL;

struct Size {
    int width;
    int height;
};
// Both rectangles start at (0, 0) and must fit on the screen: XGetImage beyond the root window's
// edge is a BadMatch error, which Xlib's default handler answers by ending the process.
constexpr Size SIZES[] = {{621, 456}, {1920, 1080}};

double median_ms(const std::function<void()>& grab) {
    for (int i = 0; i < WARM_UP_ROUNDS; ++i) grab();
    std::vector<double> times_ms;
    times_ms.reserve(ROUNDS);
    for (int i = 0; i < ROUNDS; ++i) {
        const auto start = std::chrono::steady_clock::now();
        grab();
        const auto end = std::chrono::steady_clock::now();
        times_ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    // Only the middle element needs its sorted place. With 200 rounds that is index 100, the 101st
    // smallest time, so a few slow grabs hardly move the result.
    std::nth_element(times_ms.begin(), times_ms.begin() + ROUNDS / 2, times_ms.end());
    return times_ms[ROUNDS / 2];
}

}  // namespace

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "grab_bench: no X display (set DISPLAY)\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    try {
        // The grabber lives inside the try block, so it is destroyed before either XCloseDisplay
        // below runs.
        auto grabber = platform::open_screen_grabber();
        std::printf("median of %d grabs (ms)\n", ROUNDS);
        std::printf("%-11s %12s %12s %8s\n", "size", "XShm", "XGetImage", "ratio");
        for (const auto& size : SIZES) {
            const double shm_ms = median_ms([&] { grabber->grab(0, 0, size.width, size.height); });
            const double plain_ms = median_ms([&] {
                XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(size.width),
                                          static_cast<unsigned>(size.height), ALL_PLANES, ZPixmap);
                // Each XGetImage call allocates a new image, so freeing it here keeps memory flat
                // over the rounds and counts towards the plain time.
                if (image != nullptr) XDestroyImage(image);
            });
            // A ratio above 1 means the grabber was faster: 0.5 ms against 2.0 ms prints 4.0x.
            std::printf("%4dx%-6d %12.3f %12.3f %7.1fx\n", size.width, size.height, shm_ms,
                        plain_ms, plain_ms / shm_ms);
        }
    } catch (const platform::PlatformError& e) {
        std::fprintf(stderr, "grab_bench: %s\n", e.what());
        XCloseDisplay(display);
        return 1;
    }
    XCloseDisplay(display);
    return 0;
}
