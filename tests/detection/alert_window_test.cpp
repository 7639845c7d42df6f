#include "ui/detection/alert_window.h"

#include <QElapsedTimer>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "support/qt_application.h"

namespace detection {
namespace {

class AlertWindowTest : public ::testing::Test {
  protected:
    QApplication& app = test_support::qt_application();  // before any widget
    AlertWindow alert;
};

TEST_F(AlertWindowTest, IsCreatedHiddenAtTheTopRightOfThePrimaryScreen) {
    const QWidget& window = alert.window();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(alert.is_showing());
    EXPECT_FALSE(alert.flash_state());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 1.0);
    EXPECT_EQ(window.geometry(), QRect(screen.width() - 220, 20, 200, 100));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("匹配提示"));
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(alert.label().text(), QStringLiteral("🏀 扣篮! 🏀"));
    EXPECT_EQ(alert.label().alignment(), Qt::AlignCenter);
    EXPECT_TRUE(alert.label().font().bold());
    EXPECT_EQ(alert.label().font().pointSize(), 14);
    // 微软雅黑 is not installed here: the Noto CJK face stands in.
    EXPECT_EQ(QFontInfo(alert.label().font()).family(), QStringLiteral("Noto Sans CJK SC"));
    EXPECT_EQ(alert.background(), QColor("#FF8C00"));
    EXPECT_TRUE(alert.label().styleSheet().contains("color: white"));
}

TEST_F(AlertWindowTest, ShowFlashesBetweenTheTwoOrangesEveryHalfSecond) {
    alert.show();
    EXPECT_TRUE(alert.window().isVisible());
    EXPECT_TRUE(alert.is_showing());
    EXPECT_EQ(alert.background(), QColor("#FF8C00"));  // first shown: dark orange
    EXPECT_TRUE(alert.flash_pending());
    alert.flash();  // what the pending timer does 500 ms later
    EXPECT_EQ(alert.background(), QColor("#FFA500"));
    alert.flash();
    EXPECT_EQ(alert.background(), QColor("#FF8C00"));
    alert.show();  // already showing: nothing
    EXPECT_EQ(alert.background(), QColor("#FF8C00"));
}

TEST_F(AlertWindowTest, HideStopsTheAlternationAndKeepsTheColourState) {
    alert.show();
    alert.hide();
    EXPECT_FALSE(alert.window().isVisible());
    EXPECT_FALSE(alert.is_showing());
    EXPECT_FALSE(alert.flash_pending());
    alert.flash();  // a late flash does nothing
    EXPECT_EQ(alert.background(), QColor("#FF8C00"));
    EXPECT_TRUE(alert.flash_state());
    // Shown again at once: one alternation, continuing from the kept state.
    alert.show();
    EXPECT_EQ(alert.background(), QColor("#FFA500"));
    EXPECT_TRUE(alert.flash_pending());
}

// A 20 ms match: the found result shows the banner, the next not-found result
// 20 ms later hides it. After a reaction the hide waits until the banner has
// been up for the hold, so a player sees every reaction.
TEST_F(AlertWindowTest, HeldShowOutlastsAnEarlyHideThenHides) {
    QElapsedTimer since_show;
    since_show.start();
    alert.show_held(600);
    QTest::qWait(20);
    alert.hide();
    EXPECT_TRUE(alert.window().isVisible());
    EXPECT_TRUE(alert.hide_pending());
    qint64 hidden_at_ms = -1;
    while (since_show.elapsed() < 10000) {
        QTest::qWait(10);
        if (!alert.window().isVisible()) {
            hidden_at_ms = since_show.elapsed();
            break;
        }
    }
    ASSERT_GE(hidden_at_ms, 600);  // never sooner; later only on a slow machine
    EXPECT_FALSE(alert.is_showing());
    EXPECT_FALSE(alert.flash_pending());
}

TEST_F(AlertWindowTest, ShowDuringTheHoldCancelsTheWaitingHide) {
    alert.show_held(600);
    alert.hide();
    alert.show();  // a found result reported meanwhile
    EXPECT_FALSE(alert.hide_pending());
    QTest::qWait(700);
    EXPECT_TRUE(alert.window().isVisible());  // until the next hide
    alert.hide();
    EXPECT_FALSE(alert.window().isVisible());  // the hold is over: at once
}

// The hold counts from the banner's first paint, the moment it is on the
// screen, not from the call: a GUI thread busy for a while after show() must
// not eat into the time a player sees it.
TEST_F(AlertWindowTest, HoldStartsAtTheFirstPaintAfterTheShow) {
    alert.show_held(600);
    EXPECT_FALSE(alert.painted());  // nothing painted before the event loop runs
    // Until then only the limit runs: the hold plus the wait for a paint.
    EXPECT_GT(alert.hold_remaining_ms(), 600);
    EXPECT_LE(alert.hold_remaining_ms(), 600 + AlertWindow::PAINT_WAIT_LIMIT_MS);
    ASSERT_TRUE(QTest::qWaitFor([&] { return alert.painted(); }, 5000));
    EXPECT_GE(alert.hold_remaining_ms(), 0);
    EXPECT_LE(alert.hold_remaining_ms(), 600 + AlertWindow::ON_SCREEN_MARGIN_MS);
    // Later paints (the flashing) do not start it again.
    alert.flash();
    QTest::qWait(30);
    EXPECT_LE(alert.hold_remaining_ms(), 600 + AlertWindow::ON_SCREEN_MARGIN_MS - 30);
    alert.hide();
    EXPECT_TRUE(alert.hide_pending());
    EXPECT_TRUE(alert.window().isVisible());
    // Hidden: the next show waits for its own paint again.
    alert.show_held(0);
    alert.hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alert.window().isVisible(); }, 5000));
    EXPECT_FALSE(alert.painted());
}

}  // namespace
}  // namespace detection
