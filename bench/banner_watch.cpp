// banner_watch SECONDS: watches the match banner from outside the program, as a
// player's eye would. Reads one pixel of the banner's place on the X server's
// screen (near its top-left corner, RIGHT_MARGIN_PX from the screen's right
// edge, TOP_PX from the top) about every SAMPLE_INTERVAL_MS for SECONDS and
// counts an episode for every stretch in which that pixel shows one of the two
// banner oranges. Prints one line per episode and then
//   episodes=N min_ms=A p50_ms=B max_ms=C
// The figures carry the sampling step as their uncertainty.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr int RIGHT_MARGIN_PX = 220;  // the banner's left edge from the screen's right edge
constexpr int TOP_PX = 20;
constexpr int INSET_PX = 4;  // inside the banner, clear of the label's text
constexpr int SAMPLE_INTERVAL_MS = 2;
constexpr unsigned long DARK_ORANGE = 0xFF8C00;
constexpr unsigned long ORANGE = 0xFFA500;
constexpr unsigned long RGB_MASK = 0xFFFFFF;

using SteadyClock = std::chrono::steady_clock;

double ms_between(SteadyClock::time_point from, SteadyClock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

bool banner_pixel(Display* display, Window root, int x, int y) {
    XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    const unsigned long pixel = XGetPixel(image, 0, 0) & RGB_MASK;
    XDestroyImage(image);
    return pixel == DARK_ORANGE || pixel == ORANGE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: banner_watch SECONDS\n");
        return 2;
    }
    const double watch_s = std::atof(argv[1]);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "banner_watch: no X display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    const int x = DisplayWidth(display, screen) - RIGHT_MARGIN_PX + INSET_PX;
    const int y = TOP_PX + INSET_PX;

    std::vector<double> episodes_ms;
    const SteadyClock::time_point start = SteadyClock::now();
    SteadyClock::time_point shown_at;
    bool showing = false;
    for (SteadyClock::time_point now = start; ms_between(start, now) < watch_s * 1000.0;
         now = SteadyClock::now()) {
        const bool orange = banner_pixel(display, root, x, y);
        if (orange && !showing) {
            shown_at = now;
        } else if (!orange && showing) {
            episodes_ms.push_back(ms_between(shown_at, now));
            std::printf("episode=%zu visible_ms=%.1f\n", episodes_ms.size(), episodes_ms.back());
            std::fflush(stdout);
        }
        showing = orange;
        std::this_thread::sleep_for(std::chrono::milliseconds(SAMPLE_INTERVAL_MS));
    }
    XCloseDisplay(display);
    if (episodes_ms.empty()) {
        std::printf("episodes=0\n");
        return 0;
    }
    std::sort(episodes_ms.begin(), episodes_ms.end());
    std::printf("episodes=%zu min_ms=%.1f p50_ms=%.1f max_ms=%.1f\n", episodes_ms.size(),
                episodes_ms.front(), episodes_ms[(episodes_ms.size() - 1) / 2], episodes_ms.back());
    return 0;
}
