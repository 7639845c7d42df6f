/*
 * Drives the Qt view from worker threads and from the GUI thread, and checks where, when and in
 * what order its calls take effect. The test bodies run on the GUI thread, so queued work is
 * carried out only while process_until pumps events or a dialog runs its own loop.
 * RecordingWindows is the far end of the image-window path and notes the calling thread, while
 * labels, button and banner are read directly. The last test puts a real run control on the same
 * view with Qt timers.
 */
#include "ui/detection/qt_detection_view.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "detection/run/run_control.h"
#include "support/engine_harness.h"
#include "support/qt_application.h"
#include "ui/detection/qt_gui_scheduler.h"

namespace detection {
namespace {

// Records the forwarded image-window calls with the thread that made them.
class RecordingWindows final : public ImageWindows {
  public:
    // Each call is flattened to one string, arguments included, so a whole sequence can be
    // compared as one vector; a resize to 6 by 4 becomes "resize:VOze:6x4".
    void open_window(const std::string& name) override { record("open:" + name); }
    void set_topmost(const std::string& name) override { record("topmost:" + name); }
    void resize_window(const std::string& name, int w, int h) override {
        record("resize:" + name + ":" + std::to_string(w) + "x" + std::to_string(h));
    }
    void show_image(const std::string& name, const cv::Mat& image) override {
        record("show:" + name);
        // Assigning a cv::Mat shares the pixel buffer instead of copying it, so a forwarded
        // caller's buffer would show up here with the caller's later changes.
        last_image = image;
    }
    void destroy_window(const std::string& name) override { record("destroy:" + name); }
    void destroy_all_windows() override { record("destroy_all"); }

    // Both vectors grow together, so threads[i] is the thread that made calls[i].
    void record(std::string call) {
        calls.push_back(std::move(call));
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::string> calls;
    std::vector<std::thread::id> threads;
    cv::Mat last_image;
};

// Processes GUI events until the condition holds (bounded).
bool process_until(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The condition is tested before the deadline and before the first pump, so one that already
    // holds returns true without processing an event.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // Handles pending events for at most about 5 ms and returns early when there are none, so
        // the condition is polled often.
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Members are built in declaration order and destroyed in reverse. The application comes first
// because widgets need one, and view comes last so that it is gone before the widgets and windows
// whose addresses it was given.
class QtDetectionViewTest : public ::testing::Test {
  protected:
    QtDetectionViewTest() {
        view = std::make_unique<QtDetectionView>(
            DetectionWidgets{&status, &fps, &score, &failure, &button, &alert, &parent, &windows});
    }

    QApplication& app = test_support::qt_application();  // before any widget
    QWidget parent;
    QLabel status;
    QLabel fps;
    QLabel score;
    QLabel failure;
    QPushButton button{QStringLiteral("开启识别")};
    AlertWindow alert;
    RecordingWindows windows;
    std::unique_ptr<QtDetectionView> view;
};

TEST_F(QtDetectionViewTest, CallsFromARunThreadAreCarriedOutOnTheGuiThreadInOrder) {
    cv::Mat image(4, 6, CV_8UC3, cv::Scalar(1, 2, 3));
    std::thread worker([&] {
        view->set_status_text("搜索中...");
        view->set_fps_text("FPS: 99.0");
        view->set_match_value_text("匹配度: 0.50");
        view->set_start_button_text("停止中...");
        view->set_start_button_state(ButtonState::Disabled);
        view->show_alert();
        view->open_window("VOze");
        view->set_topmost("VOze");
        view->resize_window("VOze", 6, 4);
        view->show_image("VOze", image);
        image.setTo(cv::Scalar(9, 9, 9));  // the caller reuses its image at once
        view->destroy_window("VOze");
        view->destroy_all_windows();
    });
    // Joining before any event is pumped also shows that none of these calls waits for the GUI
    // thread; one that did would hang here.
    worker.join();
    EXPECT_TRUE(windows.calls.empty());  // nothing happens off the GUI thread
    // destroy_all is the sixth window call and the last one made, so once it has arrived the
    // earlier label, button and banner calls must have run too.
    ASSERT_TRUE(process_until([&] { return windows.calls.size() == 6; }));
    EXPECT_EQ(status.text(), QStringLiteral("搜索中..."));
    EXPECT_EQ(fps.text(), QStringLiteral("FPS: 99.0"));
    EXPECT_EQ(score.text(), QStringLiteral("匹配度: 0.50"));
    EXPECT_EQ(button.text(), QStringLiteral("停止中..."));
    EXPECT_FALSE(button.isEnabled());
    EXPECT_TRUE(alert.is_showing());
    EXPECT_EQ(windows.calls,
              (std::vector<std::string>{"open:VOze", "topmost:VOze", "resize:VOze:6x4", "show:VOze",
                                        "destroy:VOze", "destroy_all"}));
    for (const auto id : windows.threads) EXPECT_EQ(id, std::this_thread::get_id());
    // The image held (1, 2, 3) when it was passed and was overwritten with nines before the GUI
    // thread ran anything, so the old colour proves that the view took its own pixels during the
    // call.
    EXPECT_EQ(windows.last_image.at<cv::Vec3b>(0, 0), cv::Vec3b(1, 2, 3));

    view->hide_alert();
    view->set_start_button_state(ButtonState::Enabled);
    // The hide was requested before the enable, so an enabled button means that the banner's turn
    // has passed as well.
    ASSERT_TRUE(process_until([&] { return button.isEnabled(); }));
    EXPECT_FALSE(alert.is_showing());
}

// Dismisses the next "输入错误" dialog once it is open (checks for a bounded
// while), and records that it did.
constexpr int DIALOG_CHECKS = 2000;
// Looks every 10 ms and re-arms itself while checks are left; 2000 checks make about 20 s, the
// same bound as process_until. The flag is shared so that a timer firing late still has it to
// write to.
void dismiss_dialog_when_open(std::shared_ptr<std::atomic<bool>> seen, int checks_left) {
    QTimer::singleShot(10, [seen, checks_left] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            if (checks_left > 0) dismiss_dialog_when_open(seen, checks_left - 1);
            return;
        }
        EXPECT_EQ(box->windowTitle(), QStringLiteral("输入错误"));
        EXPECT_EQ(box->text(), QStringLiteral("阈值必须在0.1到1.0之间"));
        *seen = true;
        // The flag is set before the dialog closes, because closing lets the waiting
        // show_input_error return and the test reads the flag right after that.
        box->accept();
    });
}

TEST_F(QtDetectionViewTest, InputErrorBlocksTheRunThreadUntilDismissed) {
    std::atomic<bool> returned{false};
    auto seen = std::make_shared<std::atomic<bool>>(false);
    // Armed on this thread before the worker starts, since a single-shot timer fires through the
    // event loop of the thread that created it.
    dismiss_dialog_when_open(seen, DIALOG_CHECKS);
    std::thread worker([&] {
        view->show_input_error("阈值必须在0.1到1.0之间");
        returned = true;
    });
    ASSERT_TRUE(process_until([&] { return returned.load(); }));
    EXPECT_TRUE(*seen);  // it returned only after the dialog was dismissed
    worker.join();
}

TEST_F(QtDetectionViewTest, InputErrorOnTheGuiThreadIsShownDirectly) {
    auto seen = std::make_shared<std::atomic<bool>>(false);
    dismiss_dialog_when_open(seen, DIALOG_CHECKS);
    // Nothing pumps events here, so the dismissing timer can fire only from the loop that the
    // dialog itself runs. A call that queued itself to this thread and waited would hang.
    view->show_input_error("阈值必须在0.1到1.0之间");  // returns once dismissed
    EXPECT_TRUE(*seen);
}

TEST_F(QtDetectionViewTest, ReleasingDialogsLetsABlockedRunThreadGoWithoutTheGuiThread) {
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        view->show_input_error("宽度和高度必须大于0");
        returned = true;
    });
    // The GUI thread does not process events here (as when it joins threads
    // while closing); the release alone must free the worker.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The sleep only makes it likely that the worker is already blocked; a worker that arrives
    // after the release must get through as well.
    view->release_blocked_dialogs();
    worker.join();
    EXPECT_TRUE(returned);
    // No dismissing timer is armed, so a dialog opened by this call would hold the test.
    view->show_input_error("after closing");  // returns at once from now on
}

TEST(QtGuiSchedulerTest, ImmediateTasksRunInOrderBehindPostedCallsAndDelayedOnesLater) {
    test_support::qt_application();
    QObject context;
    QtGuiScheduler scheduler(context);
    std::vector<int> order;
    QMetaObject::invokeMethod(
        &context, [&] { order.push_back(1); }, Qt::QueuedConnection);
    // Scheduled before the zero-delay task but due 30 ms later, so the expected order comes from
    // the delays and not from the order of these calls.
    scheduler.schedule(std::chrono::milliseconds(30), [&] { order.push_back(3); });
    scheduler.schedule(std::chrono::milliseconds(0), [&] { order.push_back(2); });
    // Even a zero delay does not run the task inside schedule; it waits for the event loop.
    EXPECT_TRUE(order.empty());
    ASSERT_TRUE(process_until([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(QtDetectionViewTest, RunStartAndStopThroughTheQtViewAndTimers) {
    testing::EngineHarness h;  // state, screen, keys and console; view and timers are Qt's
    QtGuiScheduler scheduler(*view);
    {
        RunControl control(
            {h.state, *view, scheduler, h.keys, h.console, h.system_clock, h.screen.factory()});
        control.toggle_matching();
        ASSERT_TRUE(process_until([&] { return alert.is_showing(); }));  // the scene matches
        EXPECT_EQ(button.text(), QStringLiteral("停止识别"));
        control.toggle_matching();
        // The stopping state lasts 500 ms and a pump pass about 5 ms, so polling catches the text
        // before it changes back.
        ASSERT_TRUE(process_until([&] { return button.text() == QStringLiteral("停止中..."); }));
        EXPECT_FALSE(button.isEnabled());
        ASSERT_TRUE(process_until([&] { return button.isEnabled(); }));  // after the 500 ms
        EXPECT_EQ(button.text(), QStringLiteral("开启识别"));
        EXPECT_EQ(status.text(), QStringLiteral("已停止识别"));
        EXPECT_EQ(fps.text(), QStringLiteral("FPS: 0"));
        // A reaction's banner stays its moment, then the clean-up's hide holds.
        EXPECT_TRUE(process_until([&] { return !alert.is_showing(); }));
        EXPECT_EQ(windows.calls.back(), "destroy_all");
    }
    // Read after the block has destroyed the control, so lines written during its teardown would
    // count too.
    EXPECT_EQ(h.console.lines().back(), "[停止] 识别已完全停止");
}

}  // namespace
}  // namespace detection
