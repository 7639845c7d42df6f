#include <gtest/gtest.h>

#include "platform/monitors.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <memory>

#include "platform/platform_error.h"
#include "platform/screen_grabber.h"
#include "platform/system_info.h"
#include "test_client.h"
#include "xvfb_server.h"

namespace {

using platform::Monitor;

constexpr int MONITOR_WIDTH = 1920;
constexpr int MONITOR_HEIGHT = 1080;
constexpr int MONITOR_WIDTH_MM = 510;
constexpr int MONITOR_HEIGHT_MM = 290;

enum class Primary { No, Yes };
enum class TakeOutput { No, Yes };

// Sets a RandR monitor of 1920 x 1080 at root (root_x, 0). The monitor that
// takes the server's only output hides the automatic monitor that covers the
// whole screen.
void set_monitor(Display* display, const char* name, int root_x, Primary primary,
                 TakeOutput take_output) {
    const Window root = DefaultRootWindow(display);
    std::unique_ptr<XRRScreenResources, decltype(&XRRFreeScreenResources)> resources(
        XRRGetScreenResources(display, root), XRRFreeScreenResources);
    ASSERT_TRUE(resources && resources->noutput > 0);
    const int outputs = take_output == TakeOutput::Yes ? 1 : 0;
    XRRMonitorInfo* monitor = XRRAllocateMonitor(display, outputs);
    monitor->name = XInternAtom(display, name, False);
    monitor->x = root_x;
    monitor->y = 0;
    monitor->width = MONITOR_WIDTH;
    monitor->height = MONITOR_HEIGHT;
    monitor->mwidth = MONITOR_WIDTH_MM;
    monitor->mheight = MONITOR_HEIGHT_MM;
    monitor->primary = primary == Primary::Yes ? True : False;
    if (outputs > 0) monitor->outputs[0] = resources->outputs[0];
    XRRSetMonitor(display, root, monitor);
    XRRFreeMonitors(monitor);
    XSync(display, False);
}

TEST(Monitors, OneScreenIsOneMonitorAtTheOrigin) {
    const auto monitors = platform::open_monitor_enumerator()->enumerate_monitors();
    ASSERT_EQ(monitors.size(), 1u);
    EXPECT_EQ(monitors[0], (Monitor{0, 0, MONITOR_WIDTH, MONITOR_HEIGHT}));
}

// One server of its own for the two-monitor layout: 3840 x 1080, primary on
// the right, so the left monitor lies at negative desktop x; then no monitor
// marked primary.
TEST(Monitors, TwoMonitorsInDesktopCoordinatesPrimaryFirst) {
    test_support::XvfbServer server("3840x1080x24");
    test_support::ScopedDisplay scoped(server.display_name());
    test_support::TestClient client;
    set_monitor(client.display(), "LEFT", 0, Primary::No, TakeOutput::Yes);
    set_monitor(client.display(), "RIGHT", MONITOR_WIDTH, Primary::Yes, TakeOutput::No);

    const auto monitors = platform::open_monitor_enumerator()->enumerate_monitors();
    ASSERT_EQ(monitors.size(), 2u);
    EXPECT_EQ(monitors[0], (Monitor{0, 0, MONITOR_WIDTH, MONITOR_HEIGHT}));
    EXPECT_EQ(monitors[1], (Monitor{-MONITOR_WIDTH, 0, MONITOR_WIDTH, MONITOR_HEIGHT}));

    // The grabber uses the same desktop coordinates.
    client.paint(10, 20, 4, 4, 0x2040C0);            // on the left monitor
    client.paint(MONITOR_WIDTH, 0, 4, 4, 0xC04020);  // the primary's top-left
    auto grabber = platform::open_screen_grabber();
    const auto& left = grabber->grab(10 - MONITOR_WIDTH, 20, 1, 1);
    EXPECT_EQ(left.data[0], 0xC0);
    EXPECT_EQ(left.data[1], 0x40);
    EXPECT_EQ(left.data[2], 0x20);
    const auto& primary = grabber->grab(0, 0, 1, 1);
    EXPECT_EQ(primary.data[0], 0x20);
    EXPECT_EQ(primary.data[2], 0xC0);
    EXPECT_THROW(grabber->grab(-MONITOR_WIDTH - 1, 0, 1, 1), platform::PlatformError);

    // With no monitor marked primary, the one containing root (0, 0) is.
    XRRDeleteMonitor(client.display(), DefaultRootWindow(client.display()),
                     XInternAtom(client.display(), "RIGHT", False));
    set_monitor(client.display(), "RIGHT", MONITOR_WIDTH, Primary::No, TakeOutput::No);
    const auto unmarked = platform::open_monitor_enumerator()->enumerate_monitors();
    ASSERT_EQ(unmarked.size(), 2u);
    EXPECT_EQ(unmarked[0], (Monitor{0, 0, MONITOR_WIDTH, MONITOR_HEIGHT}));
    EXPECT_EQ(unmarked[1], (Monitor{MONITOR_WIDTH, 0, MONITOR_WIDTH, MONITOR_HEIGHT}));
}

TEST(SystemInfo, ReportsProcessorsAndDescription) {
    auto info = platform::open_system_info();
    EXPECT_GE(info->logical_processor_count(), 1);
    const auto description = info->processor_description();
    ASSERT_TRUE(description.has_value());
    EXPECT_FALSE(description->empty());
    EXPECT_FALSE(info->registry_processor_name().has_value());
}

}  // namespace
