// New windows open beside the control window, fully on its screen, and cover
// as little of it as the screen allows.
#include "ui/window_placement.h"

#include <vector>

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "ui/image_window.h"
#include "ui/qt_message_dialogs.h"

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

// Screen layouts with windows already open and a detection region: the new
// window covers none of them when there is room, and the least otherwise.
TEST(WindowPlacementTest, ClearOfOpenWindowsAndTheDetectionRegion) {
    const QRect screen(0, 0, 1920, 1040);
    const QRect control(0, 0, 620, 760);
    struct Case {
        const char* what;
        std::vector<QRect> keep_clear;
        QSize size;
        bool expect_free;  // a place covering nothing exists
    };
    const Case cases[] = {
        {"region right of the control window (1K default region)",
         {{660, 224, 621, 456}},
         {621, 456},
         true},
        {"region and two windows already beside",
         {{660, 224, 621, 456}, {628, 0, 300, 200}, {1290, 0, 621, 520}},
         {400, 300},
         true},
        {"region in the middle, tuning and capture windows open",
         {{660, 224, 621, 456}, {628, 0, 220, 180}, {1290, 224, 621, 300}},
         {621, 456},
         true},
        {"a crowded screen", {{620, 0, 1300, 1040}}, {800, 600}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect placed = place_beside(control, c.size, screen, c.keep_clear);
        EXPECT_TRUE(screen.contains(placed));
        long long covered = placed.intersected(control).width() * 1LL *
                            placed.intersected(control).height() * placed.intersects(control);
        for (const QRect& other : c.keep_clear) {
            if (placed.intersects(other)) {
                covered +=
                    1LL * placed.intersected(other).width() * placed.intersected(other).height();
            }
        }
        if (c.expect_free) {
            EXPECT_EQ(covered, 0) << placed.x() << "," << placed.y();
        } else {
            EXPECT_GT(covered, 0);
            EXPECT_FALSE(placed.intersects(control));  // the control window stays clear
        }
    }
    // Nothing to keep clear: the same place as beside the anchor alone.
    EXPECT_EQ(place_beside(control, {400, 300}, screen, std::vector<QRect>{}),
              place_beside(control, {400, 300}, screen));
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

// Message boxes centre on the control window, whichever window has the
// focus: a box over the capture window or in the middle of the screen covers
// what the player is looking at.
TEST(WindowPlacementTest, MessageBoxesCentreOnTheAnchorWindow) {
    struct Case {
        const char* what;
        QRect control;
        QRect other;  // another window of the program, active
    };
    const Case cases[] = {
        {"control at the top left", {20, 30, 420, 360}, {460, 40, 300, 300}},
        {"control at the bottom right", {360, 180, 420, 400}, {10, 10, 300, 200}},
    };
    QtMessageDialogs dialogs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget control;
        control.setGeometry(c.control);
        control.show();
        set_anchor_window(&control);
        QWidget other;
        other.setGeometry(c.other);
        other.show();
        other.activateWindow();
        QApplication::setActiveWindow(&other);
        ASSERT_EQ(QApplication::activeWindow(), &other);

        std::vector<QPoint> centres;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                centres.push_back(box->frameGeometry().center());
                box->reject();
            }
        });
        closer.start(10);
        dialogs.show_information(QStringLiteral("提示"), QStringLiteral("模板已保存"));
        dialogs.show_error(QStringLiteral("输入错误"), QStringLiteral("阈值必须在0.1到1.0之间"));
        EXPECT_FALSE(dialogs.ask_yes_no(QStringLiteral("缩放模板"), QStringLiteral("是否缩放？")));
        closer.stop();
        ASSERT_EQ(centres.size(), 3U);
        for (const QPoint& centre : centres) {
            // Within a pixel: odd sizes halve unevenly.
            EXPECT_LE((centre - control.frameGeometry().center()).manhattanLength(), 2)
                << centre.x() << "," << centre.y();
        }
        set_anchor_window(nullptr);
    }
}

}  // namespace
}  // namespace ui
