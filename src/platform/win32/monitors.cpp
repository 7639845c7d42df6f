#include "platform/monitors.h"

#include <windows.h>

#include <algorithm>

#include "platform/platform_error.h"

namespace platform {
namespace {

struct Enumeration {
    std::vector<Monitor> monitors;
    int primary = -1;
};

BOOL CALLBACK add_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    auto& enumeration = *reinterpret_cast<Enumeration*>(data);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(monitor, &info)) return TRUE;
    const RECT& r = info.rcMonitor;
    if ((info.dwFlags & MONITORINFOF_PRIMARY) != 0 && enumeration.primary < 0) {
        enumeration.primary = static_cast<int>(enumeration.monitors.size());
    }
    enumeration.monitors.push_back({r.left, r.top, r.right - r.left, r.bottom - r.top});
    return TRUE;
}

// Monitor rectangles are virtual-desktop coordinates already: Windows puts the
// primary monitor's top-left at (0, 0).
class Win32MonitorEnumerator final : public MonitorEnumerator {
  public:
    std::vector<Monitor> enumerate_monitors() override {
        Enumeration enumeration;
        if (!EnumDisplayMonitors(nullptr, nullptr, add_monitor,
                                 reinterpret_cast<LPARAM>(&enumeration))) {
            throw PlatformError("EnumDisplayMonitors failed");
        }
        auto& monitors = enumeration.monitors;
        if (enumeration.primary > 0) {
            const auto primary = monitors.begin() + enumeration.primary;
            std::rotate(monitors.begin(), primary, primary + 1);
        }
        return monitors;
    }
};

}  // namespace

std::unique_ptr<MonitorEnumerator> open_monitor_enumerator() {
    return std::make_unique<Win32MonitorEnumerator>();
}

bool desktop_available() {
    return true;
}

}  // namespace platform
