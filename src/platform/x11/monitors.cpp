/*
 * Lists monitors with positions relative to the primary one, and tells whether an X display can be
 * opened at all. The enumerator keeps one connection, used under its mutex.
 */
#include "platform/monitors.h"

#include "platform/platform_error.h"
#include "platform/x11/x_display.h"
#include "platform/x11/x_monitors.h"

namespace platform {
namespace {

class X11MonitorEnumerator final : public MonitorEnumerator {
  public:
    std::vector<Monitor> enumerate_monitors() override {
        std::lock_guard lock(mutex_);
        auto monitors = x11::root_monitors(display_.get());
        // A copy, since the loop also moves the first entry to (0, 0). With the primary at x 1920,
        // a monitor at 0 ends at -1920.
        const Monitor primary = monitors.front();
        for (auto& m : monitors) {
            m.x -= primary.x;
            m.y -= primary.y;
        }
        return monitors;
    }

  private:
    std::mutex mutex_;
    x11::DisplayPtr display_ = x11::open_display();
};

}  // namespace

std::unique_ptr<MonitorEnumerator> open_monitor_enumerator() {
    return std::make_unique<X11MonitorEnumerator>();
}

bool desktop_available() {
    try {
        // The returned handle is dropped at once; only success counts.
        x11::open_display();
        return true;
    } catch (const PlatformError&) {
        return false;
    }
}

}  // namespace platform
