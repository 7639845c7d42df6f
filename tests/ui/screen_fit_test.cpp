// The size and place of a window with scrolling content in a screen's work
// area.
#include "ui/screen_fit.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

// Checks how scrolling content is sized for a work area and how a window frame is moved back
// inside one. Both tests run tables of literal rectangles, so no real window or screen takes part.
// The sizes compared leave out the title bar, while the positions are for the frame as given.
TEST(ScreenFitTest, SizeInTheWorkArea) {
    constexpr int BAR_PX = 12;
    const QSize title(0, 32);
    struct Case {
        const char* what;
        QSize content;
        QRect available;
        QSize window;
        bool vertical;
        bool horizontal;
    };
    // The 32 px title bar leaves 1008 of 1040, so a height of 1009 needs a vertical bar, and its
    // 12 px widen 500 to 512. One bar can force the other: 700 exceeds 600, the horizontal bar
    // raises 600 to 612, and that exceeds 640 - 32 = 608.
    const Case cases[] = {
        {"fits: the content's own size", {500, 780}, {0, 0, 1920, 1040}, {500, 780}, false, false},
        {"fits exactly with the title bar",
         {500, 1008},
         {0, 0, 1920, 1040},
         {500, 1008},
         false,
         false},
        {"one pixel too tall", {500, 1009}, {0, 0, 1920, 1040}, {512, 1008}, true, false},
        {"1366x768 with a taskbar", {500, 820}, {0, 0, 1366, 728}, {512, 696}, true, false},
        {"a work area off the origin", {500, 820}, {1920, 40, 1366, 728}, {512, 696}, true, false},
        {"too narrow: the horizontal bar takes height",
         {700, 600},
         {0, 0, 600, 640},
         {600, 608},
         true,
         true},
        {"too narrow only", {700, 300}, {0, 0, 600, 640}, {600, 312}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScreenFitSize fit = fit_in_work_area(c.content, title, BAR_PX, c.available);
        EXPECT_EQ(fit.window, c.window);
        EXPECT_EQ(fit.scrolls_vertically, c.vertical);
        EXPECT_EQ(fit.scrolls_horizontally, c.horizontal);
        EXPECT_LE(fit.window.height() + title.height(), c.available.height());
        EXPECT_LE(fit.window.width(), c.available.width());
    }
}

TEST(ScreenFitTest, MovedBackInsideTheWorkArea) {
    const QRect available(0, 0, 1366, 728);
    struct Case {
        const char* what;
        QRect frame;
        QPoint expected;
    };
    // An overhanging frame slides just far enough: 728 - 600 = 128 at the bottom, 1366 - 512 = 854
    // at the right.
    const Case cases[] = {
        {"inside stays", {100, 50, 512, 600}, {100, 50}},
        {"over the bottom edge", {100, 300, 512, 600}, {100, 128}},
        {"over the right edge", {1000, 0, 512, 600}, {854, 0}},
        {"above and left of it", {-30, -10, 512, 600}, {0, 0}},
        {"larger than it: top-left kept", {200, 200, 1400, 800}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(keep_inside(c.frame, available), c.expected);
    }
}

}  // namespace
}  // namespace ui
