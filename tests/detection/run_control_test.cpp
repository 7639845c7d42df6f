// Run control with real threads, a painted screen, the recording view and a
// manual GUI scheduler (the test thread plays the GUI thread).
#include "detection/run/run_control.h"

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "keys/key_actions.h"
#include "support/engine_harness.h"
#include "support/wait.h"

namespace detection {
namespace {

using test_support::wait_until;
using testing::EngineHarness;

// Presses one toggle, which starts a run when idle and begins a stop when running, and compares
// the view's events, the thread count and the phase with what that press should give. A typical
// test presses, waits for something the run's threads do, presses again, waits until no thread is
// live, and only then lets the manual scheduler run the clean-up that brings the phase back to
// Idle. Bad inputs are refused in two places: in the press itself, or later on the capture thread,
// which then stays in a dialog until it is dismissed. DetectionState and RunState are also tested
// by themselves, without threads.
class RunControlTest : public ::testing::Test {
  protected:
    // Assigning over a live control would build the new one before destroying the old one, so
    // tests that loop call control.reset() first.
    void make_control() { control = std::make_unique<RunControl>(h.services(h.system_clock)); }

    // Stops the run and runs the clean-up once its threads have ended.
    void stop_and_clean_up() {
        // Needs a run in progress: from Idle this press would start one, and the wait below would
        // then be for threads that nobody has told to stop.
        control->toggle_matching();
        // A failed ASSERT returns from this helper only; the calling test goes on to its next
        // line.
        ASSERT_TRUE(wait_until([&] { return control->live_thread_count() == 0; }));
        h.scheduler.run_until_idle();
    }

    // Declared before the control, so it is destroyed after it: the control's threads use the
    // harness until they are joined.
    EngineHarness h;
    std::unique_ptr<RunControl> control;
};

TEST_F(RunControlTest, PressWithoutTemplatePathOnlySetsTheStatus) {
    h.state.set_template_path("");
    make_control();
    control->toggle_matching();
    // Comparing the whole event list also proves that the press posted no button change and no
    // dialog.
    EXPECT_EQ(h.view.events(), std::vector<std::string>{"status:请先选择模板图片！"});
    EXPECT_EQ(h.view.button_text(), "开启识别");
    EXPECT_EQ(control->phase(), RunPhase::Idle);
    EXPECT_EQ(control->live_thread_count(), 0);
}

TEST_F(RunControlTest, ThreadCountIsClampedToOneToSixteen) {
    struct Case {
        const char* text;
        int workers;
    };
    // Whole numbers outside the range are moved to the nearest end, so "-3" gives 1 and "40" gives
    // 16, while " 3 " shows that blanks around the number are accepted.
    for (const Case c : {Case{"0", 1}, Case{"-3", 1}, Case{"40", 16}, Case{" 3 ", 3}}) {
        SCOPED_TRACE(c.text);
        edit_settings(h.state, [&](settings::SettingsState& s) { s.thread_count = c.text; });
        make_control();
        control->toggle_matching();
        EXPECT_TRUE(h.view.has_event("status:多线程模式启动，使用 " + std::to_string(c.workers) +
                                     " 个匹配线程"));
        EXPECT_EQ(control->matching_thread_count(), c.workers);
        // Read without a wait, so the press must have counted its threads before it returns; the
        // text "40" gives 16 + 2 = 18.
        EXPECT_EQ(control->live_thread_count(), c.workers + 2);  // + capture + display
        EXPECT_EQ(h.view.button_text(), "停止识别");
        stop_and_clean_up();
        control.reset();
    }
}

TEST_F(RunControlTest, ATemplateLargerThanTheRegionIsRefusedAtTheStart) {
    // The template is 16x12.
    struct Case {
        const char* width;
        const char* height;
        bool starts;
    };
    // The first two cases are one pixel short in a single dimension (15 < 16, 11 < 12), so each
    // side is checked by itself. A region of exactly 16x12 starts, so equal sizes are allowed.
    for (const Case c :
         {Case{"15", "90", false}, Case{"120", "11", false}, Case{"16", "12", true}}) {
        SCOPED_TRACE(std::string(c.width) + "x" + c.height);
        edit_settings(h.state, [&](settings::SettingsState& s) {
            s.region = {"100", "200", c.width, c.height};
        });
        // The answer is given before the press: the test thread makes the press itself and could
        // not answer a dialog that holds it.
        if (!c.starts) h.view.dismiss_dialog();  // answered at once, as the player would
        make_control();
        control->toggle_matching();
        if (c.starts) {
            EXPECT_EQ(h.view.button_text(), "停止识别");
            stop_and_clean_up();
        } else {
            const std::string status = "status:模板 (16x12) 大于检测区域 (" + std::string(c.width) +
                                       "x" + c.height + ")，无法匹配";
            EXPECT_TRUE(h.view.has_event(status)) << h.view.status();
            EXPECT_EQ(h.view.button_text(), "开启识别");
            EXPECT_EQ(control->phase(), RunPhase::Idle);
            EXPECT_EQ(control->live_thread_count(), 0);
        }
        control.reset();
    }
}

TEST(DetectionStateTest, AThresholdTextThatStopsBeingValidLeavesTheLastValidOne) {
    DetectionState state;
    // With nothing typed yet there is already a usable value to fall back on.
    EXPECT_DOUBLE_EQ(state.usable_threshold(), 0.90);
    struct Step {
        const char* text;
        double usable;
    };
    // The steps share one state and their order matters: "0.5" sets the value that the following
    // refused texts must leave alone. "0.1" and "1.0" then show that both ends of the range are
    // accepted. NaN compares false with both limits, so a check for "too small or too large" would
    // let it through.
    for (const Step step :
         {Step{"0.5", 0.5}, Step{"0.", 0.5}, Step{"", 0.5}, Step{"abc", 0.5}, Step{"1.5", 0.5},
          Step{"0.09", 0.5}, Step{"nan", 0.5}, Step{"0.1", 0.1}, Step{"1.0", 1.0}}) {
        SCOPED_TRACE(step.text);
        edit_settings(state, [&](settings::SettingsState& s) { s.threshold = step.text; });
        // Keeping the refused text matters at the next start, where validation judges the typed
        // text and quotes it in its message, not the last usable value.
        EXPECT_EQ(state.settings()->threshold, step.text);  // the text itself as typed
        EXPECT_DOUBLE_EQ(state.usable_threshold(), step.usable);
    }
}

TEST_F(RunControlTest, ThreadCountThatIsNoWholeNumberFailsTheStart) {
    // Unlike "0" or "40", these are not clamped to a usable count; the start is given up and the
    // typed text is quoted in the status.
    for (const char* text : {"abc", "2.5", ""}) {
        SCOPED_TRACE(text);
        edit_settings(h.state, [&](settings::SettingsState& s) { s.thread_count = text; });
        make_control();
        control->toggle_matching();
        EXPECT_EQ(h.view.status(), std::string("启动多线程匹配失败: '") + text + "' 不是整数");
        EXPECT_EQ(h.view.button_text(), "开启识别");
        EXPECT_FALSE(control->is_running());
        // The failed start has to end in Idle, otherwise the next press would be taken as a stop.
        EXPECT_EQ(control->phase(), RunPhase::Idle);
        EXPECT_EQ(control->live_thread_count(), 0);
        control.reset();
    }
}

TEST_F(RunControlTest, ValidationRunsOnTheCaptureThreadAfterTheStart) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*apply)(settings::SettingsState&);
        std::string refusal;  // empty: the inputs pass
    };
    // The accepted and refused thresholds sit on both sides of each limit: 0.1 and 1.0 pass, 0.09
    // and 1.01 do not. A negative x and a key interval of 0 are valid, while a width of 0 and a
    // negative interval are not.
    const Case cases[] = {
        {"threshold 0.1", [](settings::SettingsState& s) { s.threshold = "0.1"; }, ""},
        {"threshold 1.0", [](settings::SettingsState& s) { s.threshold = "1.0"; }, ""},
        {"threshold 0.09", [](settings::SettingsState& s) { s.threshold = "0.09"; },
         "阈值必须在0.1到1.0之间"},
        {"threshold 1.01", [](settings::SettingsState& s) { s.threshold = "1.01"; },
         "阈值必须在0.1到1.0之间"},
        {"threshold abc", [](settings::SettingsState& s) { s.threshold = "abc"; },
         "阈值: 'abc' 不是数字"},
        {"x -100",
         [](settings::SettingsState& s) {
             s.region = {"-100", "200", "120", "90"};
         },
         ""},
        {"width 0",
         [](settings::SettingsState& s) {
             s.region = {"0", "0", "0", "90"};
         },
         "宽度和高度必须大于0"},
        {"height 1.5",
         [](settings::SettingsState& s) {
             s.region = {"0", "0", "120", "1.5"};
         },
         "区域高度: '1.5' 不是整数"},
        {"key interval 0", [](settings::SettingsState& s) { s.key_interval = "0"; }, ""},
        {"key interval -0.5", [](settings::SettingsState& s) { s.key_interval = "-0.5"; },
         "按键间隔时间不能为负数"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // View events and dialogs pile up in a harness, so each case gets its own. It is declared
        // before run_control and therefore outlives the threads that use it.
        EngineHarness fresh;
        edit_settings(fresh.state, c.apply);
        RunControl run_control(fresh.services(fresh.system_clock));
        run_control.toggle_matching();
        const std::string started = "多线程模式启动，使用 2 个匹配线程";
        if (c.refusal.empty()) {
            // The first grab is the sign that validation passed, since a refused run does not even
            // open the screen.
            ASSERT_TRUE(wait_until([&] { return fresh.screen.grab_count() > 0; }));
            EXPECT_TRUE(fresh.view.dialogs().empty());
            EXPECT_TRUE(run_control.is_running());
            // The run is left going on purpose; run_control's destructor ends and joins it.
            continue;
        }
        // The press has already returned successfully; the refusal comes later from the capture
        // thread, so it has to be waited for.
        ASSERT_TRUE(wait_until([&] { return !fresh.view.dialogs().empty(); }));
        EXPECT_EQ(fresh.view.dialogs().front(), c.refusal);
        EXPECT_EQ(fresh.view.button_text(), "停止识别");  // until the dialog is dismissed
        EXPECT_EQ(fresh.view.status(), started);
        fresh.view.dismiss_dialog();
        // This harness's scheduler is not run here, so the button must come back through the
        // capture thread ending its own run, not through the delayed clean-up of a stop.
        ASSERT_TRUE(wait_until([&] { return fresh.view.button_text() == "开启识别"; }));
        EXPECT_FALSE(run_control.is_running());
        EXPECT_EQ(run_control.phase(), RunPhase::Idle);
        EXPECT_EQ(fresh.view.status(), started);
        EXPECT_TRUE(fresh.view.button_enabled());
        EXPECT_EQ(fresh.screen.opened(), 0);
        // Workers and the display thread notice the signal by themselves.
        EXPECT_TRUE(wait_until([&] { return run_control.live_thread_count() == 0; }));
    }
}

TEST_F(RunControlTest, StopDisablesTheButtonAndCleansUpFiveHundredMillisecondsLater) {
    // So there is a window and a banner to clear.
    edit_settings(h.state, [&](settings::SettingsState& s) { s.show_preview = true; });
    make_control();
    control->toggle_matching();
    ASSERT_TRUE(wait_until([&] { return h.view.alert_shown() && !h.view.open_windows().empty(); }));

    control->toggle_matching();
    // Said by the press itself; a worker may print its own line (a cooldown)
    // just after it, so the line need not be the last one.
    const std::vector<std::string> lines = h.console.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[停止] 开始停止识别..."), lines.end());
    EXPECT_FALSE(control->is_running());
    EXPECT_EQ(h.view.button_text(), "停止中...");
    EXPECT_FALSE(h.view.button_enabled());
    // (A result that the display thread was handling may still post its status.)
    EXPECT_TRUE(h.view.has_event("status:正在停止识别..."));
    // The manual scheduler records the delay and holds the task, so the 500 ms are checked without
    // being waited for.
    ASSERT_EQ(h.scheduler.delays().size(), 1U);
    EXPECT_EQ(h.scheduler.delays().front(), std::chrono::milliseconds(500));

    // A press while stopping changes nothing and starts nothing.
    const int opened_before = h.screen.opened();
    control->toggle_matching();
    EXPECT_EQ(control->phase(), RunPhase::Stopping);
    // Still one task: a second clean-up in the queue could later act on a run started in the
    // meantime.
    EXPECT_EQ(h.scheduler.pending(), 1U);
    EXPECT_EQ(h.screen.opened(), opened_before);

    ASSERT_TRUE(wait_until([&] { return control->live_thread_count() == 0; }));
    // The end of the threads does not bring the button back in this mode; the clean-up, which has
    // not run yet, does.
    EXPECT_EQ(h.view.button_text(), "停止中...");
    EXPECT_FALSE(h.view.alert_shown());          // hidden by the display thread
    EXPECT_TRUE(h.view.open_windows().empty());  // closed by the display thread
    // Taken after the last thread has ended and before the clean-up: earlier the sizes could still
    // change, later both are 0 and the expected lines below could not be built.
    const std::size_t frames = control->frame_queue_size();
    const std::size_t results = control->result_queue_size();
    h.scheduler.run_until_idle();

    std::vector<std::string> stop_lines;
    for (const std::string& line : h.console.lines()) {
        // rfind with position 0 tests for a prefix, which leaves out lines printed by the workers.
        if (line.rfind("[停止]", 0) == 0) stop_lines.push_back(line);
    }
    // Equality of the whole list fixes the order and shows that the ignored press added no line of
    // its own.
    EXPECT_EQ(stop_lines, (std::vector<std::string>{
                              "[停止] 开始停止识别...",
                              "[停止] 清理资源...",
                              "[停止] 清理了 " + std::to_string(frames) + " 个帧队列项",
                              "[停止] 清理了 " + std::to_string(results) + " 个结果队列项",
                              "[停止] 识别已完全停止",
                          }));
    EXPECT_EQ(control->frame_queue_size(), 0U);
    EXPECT_EQ(control->result_queue_size(), 0U);
    EXPECT_EQ(h.view.button_text(), "开启识别");
    EXPECT_TRUE(h.view.button_enabled());
    EXPECT_EQ(h.view.status(), "已停止识别");
    EXPECT_EQ(h.view.last("fps:"), "FPS: 0");  // no stale frame rate after the run
    EXPECT_FALSE(h.view.alert_shown());
    EXPECT_TRUE(h.view.open_windows().empty());
    EXPECT_EQ(control->phase(), RunPhase::Idle);

    // The next press starts a new run.
    control->toggle_matching();
    EXPECT_TRUE(control->is_running());
    stop_and_clean_up();
}

TEST_F(RunControlTest, ARunRefusedByValidationCanBeFollowedAtOnceByAGoodOne) {
    edit_settings(h.state, [&](settings::SettingsState& s) { s.threshold = "0.09"; });
    make_control();
    control->toggle_matching();
    ASSERT_TRUE(wait_until([&] { return !h.view.dialogs().empty(); }));
    h.view.dismiss_dialog();
    // Waits for the end of the run, not of its threads; waiting for the threads would remove the
    // overlap that this test is about.
    ASSERT_TRUE(wait_until([&] { return !control->is_running(); }));

    // The refused run's workers may still be waiting on their queue: the new
    // run must keep its own state whatever they do when they end.
    edit_settings(h.state, [&](settings::SettingsState& s) { s.threshold = "0.5"; });
    control->toggle_matching();
    ASSERT_TRUE(wait_until([&] { return h.screen.grab_count() > 5; }));
    // Two workers plus capture and display. Leftover workers of the refused run count too, so the
    // sum settles at 4 when they are gone, and the checks below then see the state after they
    // ended.
    ASSERT_TRUE(wait_until([&] { return control->live_thread_count() == 2 + 2; }));
    EXPECT_TRUE(control->is_running());
    EXPECT_EQ(control->phase(), RunPhase::Running);
    stop_and_clean_up();
}

TEST_F(RunControlTest, ClosingReleasesABlockedDialogAndJoinsEveryThread) {
    edit_settings(h.state, [&](settings::SettingsState& s) { s.key_interval = "-1"; });
    make_control();
    control->toggle_matching();
    // From here the capture thread sits in a dialog that the test does not dismiss.
    ASSERT_TRUE(wait_until([&] { return !h.view.dialogs().empty(); }));
    control->shutdown();  // would hang if the capture thread stayed in the dialog
    EXPECT_EQ(control->live_thread_count(), 0);
    // After shutdown the phase alone does not decide what a press does; a closed control has to
    // refuse to start.
    control->toggle_matching();  // nothing runs after closing
    EXPECT_EQ(control->live_thread_count(), 0);
}

TEST_F(RunControlTest, ClosingDuringARunJoinsItsThreads) {
    make_control();
    control->toggle_matching();
    // Several grabs make sure that the run is well under way, not still starting, when it is
    // destroyed.
    ASSERT_TRUE(wait_until([&] { return h.screen.grab_count() > 3; }));
    // The destructor closes: it must return with every thread joined, before
    // the harness that the threads use goes (the sanitizer build checks this).
    control.reset();
    EXPECT_GT(h.screen.grab_count(), 3);
}

TEST_F(RunControlTest, GrabberThatCannotOpenLeavesTheRunRunningWithoutFrames) {
    h.screen.fail_to_open(true);
    make_control();
    control->toggle_matching();
    ASSERT_TRUE(wait_until([&] { return h.view.status().rfind("截图线程错误: ", 0) == 0; }));
    EXPECT_EQ(h.view.status(), "截图线程错误: cannot open the screen\n位置: capture_screen_thread");
    // A screen that fails to open does not end the run, unlike a refused input: the error is
    // shown, and the player stops the run with an ordinary press.
    EXPECT_TRUE(control->is_running());
    EXPECT_EQ(h.view.button_text(), "停止识别");
    stop_and_clean_up();
    EXPECT_EQ(h.view.status(), "已停止识别");
}

// A pipeline run on the screen that shows the template feeds the figures of
// the performance window: grab method, grabs, decisions, repeated pictures,
// reactions; and the key hook's reinstall notices are counted.
TEST_F(RunControlTest, ARunFeedsThePerformanceFigures) {
    make_control();
    control->toggle_matching();
    // Uses the same clock that the control was given, so the time passed in fits the times
    // recorded by the run.
    const auto snapshot = [&] { return control->performance().snapshot(h.system_clock.now_s()); };
    // The figures come in from different threads at different moments, so the wait asks for one
    // snapshot in which all of them are present.
    ASSERT_TRUE(wait_until([&] {
        const PerformanceSnapshot snap = snapshot();
        return snap.grab_ms.count > 0 && snap.decision_ms.count > 0 && snap.repeated_frames > 0 &&
               snap.picture_to_key_ms.count > 0 && snap.frames_per_s > 0.0;
    }));
    EXPECT_EQ(snapshot().grab_method, "截图方式: 每 10 ms 定时截图");
    EXPECT_EQ(snapshot().hook_reinstalls, 0);
    ASSERT_TRUE(h.keys.report_hook_reinstalled(keys::HOOK_REINSTALLED_TEXT));
    EXPECT_EQ(snapshot().hook_reinstalls, 1);
    stop_and_clean_up();
}

TEST(RunStateTest, AThreadOfAnOlderRunNeverEndsTheLatestRun) {
    RunState state;
    const RunState::RunId first = state.begin_run();
    // Both stop steps are needed to bring the first run to its end before the second one begins.
    state.begin_stop();
    state.finish_stop();
    const RunState::RunId second = state.begin_run();
    // The first id no longer matches the latest run, so the call returns false and changes
    // nothing. Without this check a late thread of the old run would switch off the new one.
    EXPECT_FALSE(state.end_run_from_thread(first));
    EXPECT_TRUE(state.is_running());
    EXPECT_EQ(state.phase(), RunPhase::Running);
    // With the matching id the run goes straight to Idle, without passing through Stopping.
    EXPECT_TRUE(state.end_run_from_thread(second));
    EXPECT_FALSE(state.is_running());
    EXPECT_EQ(state.phase(), RunPhase::Idle);
}

}  // namespace
}  // namespace detection
