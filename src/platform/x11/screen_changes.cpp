#include "platform/screen_changes.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>
#include <string>

#include "platform/platform_error.h"
#include "platform/x11/timespec.h"
#include "platform/x11/wake_event.h"
#include "platform/x11/x_display.h"
#include "platform/x11/x_monitors.h"

namespace platform {
namespace {

// A rectangle in root-window coordinates.
struct RootRect {
    long x = 0;
    long y = 0;
    long width = 0;
    long height = 0;

    bool meets(long other_x, long other_y, long other_width, long other_height) const {
        return other_x < x + width && x < other_x + other_width && other_y < y + height &&
               y < other_y + other_height;
    }
};

timespec timespec_until(SteadyTime deadline) {
    return x11::to_timespec(std::max(deadline - std::chrono::steady_clock::now(),
                                     std::chrono::steady_clock::duration::zero()));
}

// DAMAGE on the root window, one event per drawn rectangle (raw rectangles:
// no damage region to subtract, so no round trip per event), on a connection
// of its own. The server sends every drawing on the screen; those outside the
// region are read and dropped here without waking the grab.
class DamageWatch final : public ScreenChangeWatch {
  public:
    DamageWatch(x11::DisplayPtr display, int event_base, const RootRect& region)
        : display_(std::move(display)), event_base_(event_base), region_(region) {
        Display* d = display_.get();
        damage_ = XDamageCreate(d, DefaultRootWindow(d), XDamageReportRawRectangles);
        XFlush(d);
    }

    ~DamageWatch() override {
        XDamageDestroy(display_.get(), damage_);
        XFlush(display_.get());
    }

    DamageWatch(const DamageWatch&) = delete;
    DamageWatch& operator=(const DamageWatch&) = delete;
    DamageWatch(DamageWatch&&) = delete;
    DamageWatch& operator=(DamageWatch&&) = delete;

    ChangeWait wait_for_change(SteadyTime deadline, const WakeEvent* wake) override {
        Display* d = display_.get();
        const int wake_fd = wake != nullptr ? wake->impl().readable_fd : -1;
        for (;;) {
            read_pending_events();
            if (wake != nullptr && wake->is_set()) return ChangeWait::Woken;
            if (changed_) {
                changed_ = false;
                return ChangeWait::Changed;
            }
            if (std::chrono::steady_clock::now() >= deadline) return ChangeWait::Elapsed;
            pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {wake_fd, POLLIN, 0}};
            const timespec timeout = timespec_until(deadline);
            if (ppoll(fds, wake_fd >= 0 ? 2 : 1, &timeout, nullptr) < 0 && errno != EINTR) {
                throw PlatformError("waiting for screen changes failed");
            }
            if ((fds[0].revents & (POLLERR | POLLHUP)) != 0) {
                throw PlatformError("the X connection of the screen-change watch closed");
            }
        }
    }

    // DAMAGE tells where, not what: the caller grabs the region itself.
    const WatchedPicture* copied_picture() const override { return nullptr; }

    // The connection stays with the watch for the run; nothing to reopen.
    std::optional<WatchNotice> take_notice() override { return std::nullopt; }

  private:
    // Reads every event that has arrived; a drawn rectangle that meets the
    // region marks a change.
    void read_pending_events() {
        Display* d = display_.get();
        while (XPending(d) > 0) {
            XEvent event;
            XNextEvent(d, &event);
            if (event.type != event_base_ + XDamageNotify) continue;
            const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
            if (region_.meets(damage.area.x, damage.area.y, damage.area.width,
                              damage.area.height)) {
                changed_ = true;
            }
        }
    }

    x11::DisplayPtr display_;
    int event_base_;
    RootRect region_;
    Damage damage_ = 0;
    bool changed_ = true;  // nothing grabbed yet
};

}  // namespace

ScreenChangeSupport open_screen_change_watch(const DesktopRect& region) {
    x11::DisplayPtr display;
    try {
        display = x11::open_display();
    } catch (const std::exception& failure) {
        return {nullptr, std::string("无法连接 X 服务器: ") + failure.what(), {}};
    }
    int event_base = 0;
    int error_base = 0;
    int major = 1;
    int minor = 1;
    if (!XDamageQueryExtension(display.get(), &event_base, &error_base) ||
        !XDamageQueryVersion(display.get(), &major, &minor)) {
        return {nullptr, "X 服务器没有 DAMAGE 扩展", {}};
    }
    const x11::DesktopOrigin origin = x11::desktop_origin(display.get());
    const RootRect root_region{static_cast<long>(region.x) + origin.x,
                               static_cast<long>(region.y) + origin.y, region.width, region.height};
    return {std::make_unique<DamageWatch>(std::move(display), event_base, root_region),
            {},
            "X11 DAMAGE"};
}

}  // namespace platform
