#include <gtest/gtest.h>

#include "platform/monitors.h"

#include <X11/Xlib.h>

#include <memory>

#include "platform/platform_error.h"
#include "platform/screen_grabber.h"
#include "platform/system_info.h"
#include "screen_layout.h"
#include "test_client.h"
#include "xvfb_server.h"

namespace {

using platform::Monitor;

constexpr int MONITOR_WIDTH = 1920;
constexpr int MONITOR_HEIGHT = 1080;
TEST(Monitors, OneScreenIsOneMonitorAtTheOrigin) {
    const auto monitors = platform::open_monitor_enumerator()->enumerate_monitors();
    ASSERT_EQ(monitors.size(), 1u);
    EXPECT_EQ(monitors[0], (Monitor{0, 0, MONITOR_WIDTH, MONITOR_HEIGHT}));
}

// One server of its own for the two-monitor layout: 3840 x 1080, primary on
// the right, so the left monitor lies at negative desktop x.
TEST(Monitors, PrimaryOnTheRightPutsTheLeftMonitorAtNegativeX) {
    test_support::XvfbServer server("3840x1080x24");
    test_support::ScopedDisplay scoped(server.display_name());
    test_support::TestClient client;
    ASSERT_TRUE(
        test_support::split_screen_primary_right(client.display(), MONITOR_WIDTH, MONITOR_HEIGHT));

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
