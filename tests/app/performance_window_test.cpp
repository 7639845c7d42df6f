// The performance window as the player opens it: from the control window's
// "性能统计" button, on the fake platform, reading the engine's figures.
#include <filesystem>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "app/detection_components.h"
#include "app/performance_window.h"
#include "app/screen_matcher_gui.h"
#include "control_window_fixture.h"
#include "detection/report/performance_figures.h"
#include "keys/key_actions.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// It ends a wait that would otherwise hang; a passing check returns as soon as its condition
// holds.
constexpr int WAIT_MS = 20000;  // a bound for a broken test, never what is checked

class PerformanceWindowTest : public ControlWindowFixture {
  protected:
    void SetUp() override {
        enter_scratch_folder("meterlock_performance_", ModelFolder::None);
        start_window();
    }

    // Goes through the real button, so the wiring from the control window is covered too. It
    // returns nullptr when the click produced no window, so callers assert on the result before
    // using it. The visibility and title checks are only expectations: when one fails, the window
    // is still handed back and the test goes on.
    PerformanceWindow* open_from_the_control_window() {
        gui_->widgets().performance_btn->click();
        PerformanceWindow* window = gui_->performance_window();
        if (window == nullptr) return nullptr;
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle(), QStringLiteral("性能统计"));
        return window;
    }

    // Searches nested children as well and compares the whole caption. The result is nullptr when
    // no button has that text, so assert before clicking.
    QPushButton* button(QWidget* window, const QString& text) {
        for (QPushButton* b : window->findChildren<QPushButton*>()) {
            if (b->text() == text) return b;
        }
        return nullptr;
    }
};

// Figures put into the engine's collector show in the window, and
// "复制诊断信息" puts them with the PC's facts on the clipboard.
TEST_F(PerformanceWindowTest, ShowsTheEngineFiguresAndCopiesThemWithThePcFacts) {
    detection::PerformanceFigures& figures = gui_->detection().run_control.performance();
    // The rows cover the last minute, so the stamps are set back from the engine's own clock by
    // 0.2 to 0.5 s, which puts them in the past but well inside that minute.
    const double now_s = gui_->detection().clock.now_s();
    // Grabs of 1 to 100 ms, matched frames of 2 and 4 ms, one repeated frame,
    // one reaction 35 ms after its grab began, two reinstalls, a still picture.
    for (int ms = 1; ms <= 100; ++ms) {
        detection::StageTimes stages;
        // The end of the grab stays fixed and its start moves back, which gives durations of
        // exactly 1, 2, ... 100 ms. The expected p50 of 50.0 and p99 of 99.0 are then the 50th and
        // 99th of the sorted values, not interpolated ones.
        stages.grabbed_s = now_s - 0.5;
        stages.grab_start_s = stages.grabbed_s - ms / 1000.0;
        figures.record_grab(stages);
    }
    for (double ms : {2.0, 4.0}) {
        detection::StageTimes stages;
        // With only two durations the expected p50 is the lower one, 2.00 ms, where an average of
        // the middle pair would give 3.00.
        stages.taken_s = now_s - 0.4;
        stages.decided_s = stages.taken_s + ms / 1000.0;
        figures.record_decision(detection::FrameKind::Matched, stages);
    }
    detection::StageTimes repeated;
    // A repeated frame takes no decision time. It counts among the frames, hence 1 of 3 or 33.3%,
    // but not among the decision times, whose row still says 2 frames.
    repeated.taken_s = repeated.decided_s = now_s - 0.3;
    figures.record_decision(detection::FrameKind::Repeated, repeated);
    detection::StageTimes reaction;
    reaction.grab_start_s = now_s - 0.2;
    // The reaction runs from the start of the grab to the key press, here 35 ms. A single sample
    // is both p50 and p99.
    reaction.key_down_s = reaction.grab_start_s + 0.035;
    figures.record_reaction(reaction);
    figures.record_hook_reinstall();
    figures.record_hook_reinstall();
    // Raised with no later end recorded, so the row must give the count and also say that the
    // warning is still showing.
    figures.record_still_warning(detection::PerformanceFigures::StillWarning::Raised);
    // The text carries its own label. The window's row must show only the part after it, and the
    // copied line must not have the label twice.
    figures.set_grab_method("截图方式: 每 10 ms 定时截图");

    PerformanceWindow* window = open_from_the_control_window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->shown_value(QStringLiteral("截图方式")), QStringLiteral("每 10 ms 定时截图"));
    EXPECT_EQ(window->shown_value(QStringLiteral("截图耗时")),
              QStringLiteral("p50 50.0 ms，p99 99.0 ms（近一分钟 100 次）"));
    EXPECT_EQ(window->shown_value(QStringLiteral("判定耗时")),
              QStringLiteral("p50 2.00 ms，p99 4.00 ms（近一分钟 2 帧）"));
    EXPECT_EQ(window->shown_value(QStringLiteral("跳过未变画面")),
              QStringLiteral("33.3%（近一分钟 3 帧中 1 帧）"));
    EXPECT_EQ(window->shown_value(QStringLiteral("画面→按键")),
              QStringLiteral("p50 35.0 ms，p99 35.0 ms（近一分钟 1 次触发）"));
    EXPECT_EQ(window->shown_value(QStringLiteral("键盘钩子重装")), QStringLiteral("2 次"));
    EXPECT_EQ(window->shown_value(QStringLiteral("画面静止警告")),
              QStringLiteral("1 次（正在提示）"));
    // The probe measures the program's waits while the window is open.
    EXPECT_TRUE(window->probing());
    // These rows are really measured, so their numbers differ from run to run and only the form is
    // checked. qWaitFor keeps the event loop running, which lets the window refresh meanwhile.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return window->shown_value(QStringLiteral("等待 1 ms 实际")).startsWith("p50 ") &&
                   window->shown_value(QStringLiteral("等待 50 ms 实际")).startsWith("p50 ");
        },
        WAIT_MS));

    // Emptied first, so that text left from earlier cannot pass for the copy.
    QGuiApplication::clipboard()->clear();
    QPushButton* copy = button(window, QStringLiteral("复制诊断信息"));
    ASSERT_NE(copy, nullptr);
    copy->click();
    const QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
    const auto has_line = [&](const QString& line) { return lines.contains(line); };
    // For lines whose value depends on the machine. It gives the first line with that start, or an
    // empty string, which then fails the size, contains and endsWith checks below.
    const auto line_starting = [&](const QString& start) {
        for (const QString& line : lines) {
            if (line.startsWith(start)) return line;
        }
        return QString();
    };
    EXPECT_EQ(lines.value(0), QStringLiteral("meterlock 诊断信息"));
    // value(1) yields an empty string when there are too few lines, so a short text fails the
    // match instead of reading out of range.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^版本: meterlock \\d+\\.\\d+"))
                    .match(lines.value(1))
                    .hasMatch())
        << lines.value(1).toStdString();
    // The label alone is 4 characters long, so more than 5 means that at least two characters
    // follow it.
    EXPECT_TRUE(line_starting(QStringLiteral("系统: ")).size() > 5);
    EXPECT_TRUE(has_line(QStringLiteral("CPU: Fake Processor（4 个逻辑处理器）")));
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QString monitor = line_starting(QStringLiteral("显示器 1（主）: "));
    // The monitor figures are compared with what Qt reports for the primary screen here, formatted
    // with the same number of decimals: one for the refresh rate, two for the pixel ratio.
    EXPECT_TRUE(
        monitor.contains(QStringLiteral("刷新率 %1 Hz").arg(screen->refreshRate(), 0, 'f', 1)))
        << monitor.toStdString();
    EXPECT_TRUE(monitor.contains(
        QStringLiteral("设备像素比 %1").arg(screen->devicePixelRatio(), 0, 'f', 2)))
        << monitor.toStdString();
    EXPECT_TRUE(has_line(QStringLiteral("截图方式: 每 10 ms 定时截图")));
    EXPECT_TRUE(has_line(QStringLiteral("截图耗时: p50 50.0 ms，p99 99.0 ms（近一分钟 100 次）")));
    EXPECT_TRUE(has_line(QStringLiteral("判定耗时: p50 2.00 ms，p99 4.00 ms（近一分钟 2 帧）")));
    EXPECT_TRUE(has_line(QStringLiteral("跳过未变画面: 33.3%（近一分钟 3 帧中 1 帧）")));
    EXPECT_TRUE(
        has_line(QStringLiteral("画面→按键: p50 35.0 ms，p99 35.0 ms（近一分钟 1 次触发）")));
    EXPECT_TRUE(has_line(QStringLiteral("键盘钩子重装: 2 次")));
    EXPECT_TRUE(has_line(QStringLiteral("画面静止警告: 1 次（正在提示）")));
    EXPECT_TRUE(line_starting(QStringLiteral("等待 1 ms 实际: p50 ")).size() > 0);
    EXPECT_TRUE(line_starting(QStringLiteral("等待 50 ms 实际: p50 ")).size() > 0);
    EXPECT_TRUE(line_starting(QStringLiteral("帧率: ")).endsWith(QStringLiteral(" 帧/秒")));

    // Closed, it measures nothing more; the button opens it again.
    QPointer<PerformanceWindow> closed = window;
    window->close();
    // The QPointer turns null only when the window object is destroyed, so this waits for more
    // than hiding. From then on the plain pointer dangles, until the next line assigns it anew.
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed.isNull(); }, WAIT_MS));  // probe joined
    window = open_from_the_control_window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->probing());
    // Unlike close(), hide() keeps the object, and the probe must already be off when the call
    // returns, without a wait.
    window->hide();
    EXPECT_FALSE(window->probing());
    root_->close();
}

// A run of the control window on the fake screen, which shows the template:
// the window follows it live with the run's own figures.
TEST_F(PerformanceWindowTest, FollowsARunOfTheControlWindow) {
    // Filled with the template's colour before the start, so that the run finds a match. The
    // picture then stays the same, which gives the run unchanged frames to skip.
    screen_.set_fill(TEMPLATE_FILL);
    use_solid_template();
    PerformanceWindow* window = open_from_the_control_window();
    ASSERT_NE(window, nullptr);
    // With nothing recorded yet the rows say so in words and show no zero figures.
    EXPECT_EQ(window->shown_value(QStringLiteral("截图方式")), QStringLiteral("尚未开始识别"));
    EXPECT_EQ(window->shown_value(QStringLiteral("截图耗时")), QStringLiteral("近一分钟没有记录"));

    gui_->widgets().start_btn->click();
    ASSERT_TRUE(gui_->is_running());
    // The window's own timer brings the figures in.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // The rows fill at different moments, so all five conditions must hold in the same
            // look. On a timeout the whole diagnostics text is printed, which shows the row that
            // lagged.
            return window->shown_value(QStringLiteral("截图耗时")).startsWith("p50 ") &&
                   window->shown_value(QStringLiteral("判定耗时")).startsWith("p50 ") &&
                   window->shown_value(QStringLiteral("画面→按键")).startsWith("p50 ") &&
                   !window->shown_value(QStringLiteral("跳过未变画面")).startsWith("0.0%") &&
                   window->shown_value(QStringLiteral("帧率")) != QStringLiteral("0.0 帧/秒");
        },
        WAIT_MS))
        << window->diagnostics_text().toStdString();
    EXPECT_EQ(window->shown_value(QStringLiteral("截图方式")), QStringLiteral("每 10 ms 定时截图"));
    // The start button was not clicked a second time, so the close has to deal with the run as
    // well as with the open performance window.
    root_->close();
}

}  // namespace
}  // namespace app
