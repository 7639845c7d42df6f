// A region is refused at run start when any of its pixels lies off every
// monitor: every grab of such a region would fail.
#include <gtest/gtest.h>

#include <vector>

#include "region/region_on_desktop.h"

namespace region {
namespace {

using platform::Monitor;

// Primary 1920x1080; a 1280x1024 monitor to its left whose top is 200 px
// higher; a gap-free layout that is not a rectangle.
const std::vector<Monitor> TWO_MONITORS = {{0, 0, 1920, 1080}, {-1280, -200, 1280, 1024}};

struct Case {
    const char* what;
    DesktopRect region;
    bool on_desktop;
};

const Case CASES[] = {
    {"inside the primary", {660, 224, 621, 456}, true},
    {"the whole primary", {0, 0, 1920, 1080}, true},
    {"one pixel past the primary's right edge", {1800, 0, 121, 100}, false},
    {"one pixel below the primary", {0, 1000, 100, 81}, false},
    {"left of the origin, on the second monitor", {-1000, -150, 500, 400}, true},
    {"across both monitors", {-300, 100, 600, 300}, true},
    {"across both, into the corner that no monitor covers", {-300, -100, 600, 300}, false},
    {"below the second monitor's bottom (y 824 and more)", {-600, 700, 400, 200}, false},
    {"wholly off every monitor", {5000, 5000, 10, 10}, false},
};

TEST(RegionOnDesktop, EveryPixelMustBeOnSomeMonitor) {
    for (const Case& c : CASES) {
        EXPECT_EQ(region_on_desktop(c.region, TWO_MONITORS), c.on_desktop) << c.what;
    }
}

TEST(RegionOnDesktop, OverlappingMonitorsAndAnUnknownLayout) {
    const std::vector<Monitor> mirrored = {{0, 0, 1920, 1080}, {0, 0, 1280, 720}};
    EXPECT_TRUE(region_on_desktop({100, 100, 1800, 900}, mirrored));
    EXPECT_FALSE(region_on_desktop({100, 100, 1900, 900}, mirrored));
    EXPECT_TRUE(region_on_desktop({-50, -50, 10, 10}, {})) << "no monitor list: not refused";
}

TEST(RegionOnDesktop, RefusalNamesTheRegionAndTheScreens) {
    const auto message =
        region_outside_desktop_message("1800", "0", "200", "100", {{0, 0, 1920, 1080}});
    ASSERT_TRUE(message);
    EXPECT_EQ(*message,
              "检测区域超出屏幕范围: X=1800, Y=0, 宽=200, 高=100。屏幕: X=0, Y=0, 宽=1920, "
              "高=1080。请重新选择检测区域");
    EXPECT_FALSE(region_outside_desktop_message("10", "0", "200", "100", {{0, 0, 1920, 1080}}));
    // Unreadable texts are the run's input check's to report.
    EXPECT_FALSE(region_outside_desktop_message("abc", "0", "200", "100", {{0, 0, 1920, 1080}}));
    EXPECT_FALSE(region_outside_desktop_message("1900", "0", "0", "100", {{0, 0, 1920, 1080}}));
}

}  // namespace
}  // namespace region
