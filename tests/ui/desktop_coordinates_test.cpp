// Desktop pixels to Qt's window coordinates and back, per screen, for layouts
// with mixed scale factors as Windows reports them to a per-monitor DPI aware
// process (and as X11 reports them with a primary that is not at the origin).
#include <gtest/gtest.h>

#include <vector>

#include "ui/desktop_coordinates.h"

namespace ui {
namespace {

// Primary 1920x1080 at 100 %; right of it a 4K monitor at 200 % (1920x1080 in
// Qt's units, its top-left kept at its physical position); left of it and
// higher up a 2560x1440 monitor at 125 %.
const std::vector<ScreenScale> MIXED = {
    {QRect(0, 0, 1920, 1080), 1.0},
    {QRect(1920, 0, 1920, 1080), 2.0},
    {QRect(-2560, -200, 2048, 1152), 1.25},
};

// The same monitors on X11: the root window starts at the top-left of all
// monitors, so the primary sits at (2560, 200) of the root.
const std::vector<ScreenScale> MIXED_X11 = {
    {QRect(2560, 200, 1920, 1080), 1.0},
    {QRect(4480, 200, 1920, 1080), 2.0},
    {QRect(0, 0, 2048, 1152), 1.25},
};

struct PointCase {
    const char* what;
    QPoint desktop;
    QPoint qt;  // on MIXED
};

const PointCase POINTS[] = {
    {"primary origin", {0, 0}, {0, 0}},
    {"inside the primary", {690, 252}, {690, 252}},
    {"4K monitor's top-left", {1920, 0}, {1920, 0}},
    {"inside the 4K monitor", {1920 + 800, 600}, {1920 + 400, 300}},
    {"4K monitor's bottom-right", {1920 + 3839, 2159}, {1920 + 1920, 1080}},
    {"left monitor's top-left", {-2560, -200}, {-2560, -200}},
    {"inside the left monitor", {-2560 + 1000, -200 + 500}, {-2560 + 800, -200 + 400}},
};

TEST(DesktopCoordinates, PointsConvertWithTheirOwnScreensScale) {
    for (const PointCase& c : POINTS) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(desktop_to_qt(c.desktop, MIXED), c.qt);
    }
}

TEST(DesktopCoordinates, QtPointsConvertBackToTheSameDesktopPixels) {
    for (const auto& screens : {MIXED, MIXED_X11}) {
        for (const PointCase& c : POINTS) {
            SCOPED_TRACE(c.what);
            const QPoint qt = desktop_to_qt(c.desktop, screens);
            // One Qt unit is up to two pixels on the 4K monitor.
            const QPoint back = qt_to_desktop(qt, screens);
            EXPECT_LE((back - c.desktop).manhattanLength(), 2) << back.x() << "," << back.y();
        }
    }
}

TEST(DesktopCoordinates, OnX11TheRootOffsetIsThePrimarysPosition) {
    EXPECT_EQ(desktop_to_qt(QPoint(0, 0), MIXED_X11), QPoint(2560, 200));
    EXPECT_EQ(desktop_to_qt(QPoint(1920 + 800, 600), MIXED_X11), QPoint(4480 + 400, 200 + 300));
    EXPECT_EQ(desktop_to_qt(QPoint(-2560 + 1000, -200 + 500), MIXED_X11), QPoint(800, 400));
    EXPECT_EQ(qt_to_desktop(QPoint(2560, 200), MIXED_X11), QPoint(0, 0));
}

TEST(DesktopCoordinates, RectanglesTakeTheScaleOfTheScreenAtTheirCentre) {
    // A region on the 4K monitor: half its size in Qt's units.
    EXPECT_EQ(desktop_to_qt(QRect(1920 + 400, 200, 800, 600), MIXED), QRect(2120, 100, 400, 300));
    // A region on the primary keeps its size, even next to the 4K monitor.
    EXPECT_EQ(desktop_to_qt(QRect(1500, 100, 400, 300), MIXED), QRect(1500, 100, 400, 300));
    // On the 125 % monitor.
    EXPECT_EQ(desktop_to_qt(QRect(-2560 + 500, -200 + 250, 1000, 500), MIXED),
              QRect(-2560 + 400, -200 + 200, 800, 400));
}

TEST(DesktopCoordinates, PointsOffEveryScreenUseTheNearestOne) {
    // Below the 4K monitor (nothing there): still its scale.
    EXPECT_EQ(desktop_to_qt(QPoint(1920 + 800, 2400), MIXED), QPoint(1920 + 400, 1200));
    EXPECT_EQ(desktop_to_qt(QPoint(5, 5), std::vector<ScreenScale>{}), QPoint(5, 5));
}

}  // namespace
}  // namespace ui
