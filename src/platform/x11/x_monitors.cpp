#include "platform/x11/x_monitors.h"

#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <memory>

namespace platform::x11 {
namespace {

struct MonitorsDeleter {
    void operator()(XRRMonitorInfo* monitors) const noexcept {
        if (monitors != nullptr) XRRFreeMonitors(monitors);
    }
};

bool contains_root_origin(const Monitor& m) {
    return m.x <= 0 && m.y <= 0 && m.x + m.width > 0 && m.y + m.height > 0;
}

}  // namespace

std::vector<Monitor> root_monitors(Display* display) {
    const Window root = DefaultRootWindow(display);
    std::vector<Monitor> monitors;
    int primary = -1;
    int event_base = 0;
    int error_base = 0;
    if (XRRQueryExtension(display, &event_base, &error_base)) {
        int count = 0;
        std::unique_ptr<XRRMonitorInfo, MonitorsDeleter> list(
            XRRGetMonitors(display, root, True, &count));
        for (int i = 0; list && i < count; ++i) {
            const auto& info = list.get()[i];
            if (info.primary && primary < 0) primary = static_cast<int>(monitors.size());
            monitors.push_back({info.x, info.y, info.width, info.height});
        }
    }
    if (monitors.empty()) {
        const int screen = DefaultScreen(display);
        return {{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)}};
    }
    if (primary < 0) {
        const auto it = std::find_if(monitors.begin(), monitors.end(), contains_root_origin);
        primary = it == monitors.end() ? 0 : static_cast<int>(it - monitors.begin());
    }
    std::rotate(monitors.begin(), monitors.begin() + primary, monitors.begin() + primary + 1);
    return monitors;
}

DesktopOrigin desktop_origin(Display* display) {
    const auto monitors = root_monitors(display);
    return {monitors.front().x, monitors.front().y};
}

}  // namespace platform::x11
