// New windows open beside the control window, fully on its screen, and cover
// as little of it as the screen allows.
#include "ui/window_placement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include "ui/image_window.h"

namespace ui {
namespace {

TEST(WindowPlacementTest, BesideTheAnchorInsideTheWorkArea) {
    const QRect screen(0, 0, 1920, 1040);
    struct Case {
        const char* what;
        QRect anchor;
        QSize size;
        QRect expected;
    };
    const Case cases[] = {
        {"right of it, top edges aligned", {0, 0, 500, 650}, {400, 300}, {508, 0, 400, 300}},
        {"right, slid up to stay on screen", {0, 700, 500, 300}, {400, 500}, {508, 540, 400, 500}},
        {"no room right: left of it", {1500, 100, 400, 600}, {600, 300}, {892, 100, 600, 300}},
        {"no room either side: below", {100, 0, 1700, 500}, {1000, 300}, {100, 508, 1000, 300}},
        {"only above", {100, 600, 1700, 440}, {800, 400}, {100, 192, 800, 400}},
        // The region-sized preview of a full-screen region: shrunk to the
        // work area; it cannot miss the anchor, so it covers the least of it.
        {"larger than the screen", {0, 0, 500, 650}, {1920, 1080}, {0, 0, 1920, 1040}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect placed = place_beside(c.anchor, c.size, screen);
        EXPECT_EQ(placed, c.expected);
        EXPECT_TRUE(screen.contains(placed));
    }
    // A second monitor left of the primary one: the work area's coordinates
    // are negative and the window stays on that monitor.
    const QRect left_monitor(-1280, 0, 1280, 984);
    const QRect placed = place_beside({-600, 100, 500, 650}, {300, 200}, left_monitor);
    EXPECT_TRUE(left_monitor.contains(placed));
    EXPECT_FALSE(placed.intersects(QRect(-600, 100, 500, 650)));
}

TEST(WindowPlacementTest, ImageWindowOpensBesideTheAnchorWindow) {
    QWidget control;
    control.setGeometry(20, 30, 200, 150);
    control.show();
    set_anchor_window(&control);
    ImageWindow preview(QStringLiteral("VOze"));
    preview.set_size(120, 90);
    QImage image(120, 90, QImage::Format_RGB888);
    image.fill(Qt::green);
    preview.show_image(image);
    EXPECT_FALSE(preview.frameGeometry().intersects(control.frameGeometry()));
    EXPECT_TRUE(control.screen()->availableGeometry().contains(preview.frameGeometry()));
    set_anchor_window(nullptr);
}

}  // namespace
}  // namespace ui
