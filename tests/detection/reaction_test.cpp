// The consuming end of a pipeline run: the result-display thread with its key
// reaction, throttled status report, banner and live preview. The test pushes
// results and sets the wall clock.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "detection/result_display.h"
#include "support/engine_harness.h"
#include "support/wait.h"

namespace detection {
namespace {

using namespace testing;

class DisplayTest : public ::testing::Test {
  protected:
    DisplayTest() { h.manual_clock.set(1000.0); }

    // Starts the display thread and waits until it has taken its start time.
    void start() {
        const int reads = h.manual_clock.reads();
        thread = std::make_unique<RunThread>(engine, run, display_result_thread);
        ASSERT_TRUE(wait_until([&] { return h.manual_clock.reads() > reads; }));
    }

    // A result as a worker would make it from the scene, at clock time t.
    void push(double t, bool found, double score = 1.0) {
        h.manual_clock.set(t);
        MatchResult result;
        result.match_found = found;
        result.max_val = score;
        result.frame_data = FrameData{scene(), t, {100, 200, 120, 90}};
        if (found) {
            result.img_rel_coords = {30, 20, 46, 32};
            result.screen_coords = {130, 220};
        }
        run->result_queue.try_put(std::move(result));
    }
    // Pushes at t and waits until the thread has reported it (t must be at least
    // the status interval after the previous report).
    void push_reported(double t, bool found, double score = 1.0) {
        const int before = h.view.count_events("status:");
        push(t, found, score);
        ASSERT_TRUE(wait_until([&] { return h.view.count_events("status:") > before; }));
    }

    EngineHarness h;
    EngineContext engine{h.services(h.manual_clock)};
    std::shared_ptr<RunContext> run = std::make_shared<RunContext>(1);
    std::unique_ptr<RunThread> thread;
};

const std::string NO_KEY_LINE =
    "检测到匹配，但没有检测到可松开的按键（可能未按下或正在被屏蔽），位置: 屏幕(130, 220)";

TEST_F(DisplayTest, SecondFoundResultWithinTheCooldownPrintsTheRemainingTime) {
    start();
    push(1000.0, true);
    ASSERT_TRUE(wait_until([&] { return contains_line(h.console, NO_KEY_LINE); }));
    EXPECT_EQ(h.keys.calls(),
              (std::vector<std::string>{"press_back_key", "get_pressed_configured_keys"}));

    push(1000.3, true);
    ASSERT_TRUE(wait_until([&] {
        return contains_line(h.console, "匹配成功但在冷却期内，跳过本次触发（剩余冷却: 0.20秒）");
    }));
    EXPECT_EQ(h.keys.calls().size(), 2U);  // no second tap

    push(1000.5, true);  // 0.5 s after the accepted one: accepted again
    ASSERT_TRUE(wait_until([&] { return h.keys.calls().size() == 4; }));
}

TEST_F(DisplayTest, HeldSlotsAreReleasedInSlotOrderAfterTheTap) {
    h.keys.hold({{"w_key", "alpha.w", "字母 w", "w", "alpha"},
                 {"d_key", "alpha.d", "字母 d", "d", "alpha"}});
    start();
    push(1000.0, true);
    ASSERT_TRUE(wait_until([&] { return h.keys.calls().size() == 4; }));
    EXPECT_EQ(h.keys.calls(), (std::vector<std::string>{
                                  "press_back_key",
                                  "get_pressed_configured_keys",
                                  "release:w_key:字母 w:130,220",
                                  "release:d_key:字母 d:130,220",
                              }));
    EXPECT_FALSE(contains_line(h.console, NO_KEY_LINE));
}

TEST_F(DisplayTest, BannerFollowsTheBoxOnFoundResultsButAlwaysHidesOnNotFound) {
    for (const bool ticked : {true, false}) {
        SCOPED_TRACE(ticked);
        h.state.show_match_notification = ticked;
        run = std::make_shared<RunContext>(ticked ? 1 : 2);
        start();
        const int shows_before = h.view.count_events("alert:show");
        const double t = ticked ? 2000.0 : 3000.0;
        push_reported(t + 0.2, true);
        EXPECT_EQ(h.view.status(), "找到匹配! 屏幕坐标: (130, 220)");
        EXPECT_EQ(h.view.count_events("alert:show"), shows_before + (ticked ? 1 : 0));
        const int hides_before = h.view.count_events("alert:hide");
        push_reported(t + 0.4, false, 0.5);
        EXPECT_EQ(h.view.status(), "搜索中... 区域: (100, 200, 120x90)");
        EXPECT_EQ(h.view.count_events("alert:hide"), hides_before + 1);
        thread.reset();
    }
}

TEST_F(DisplayTest, StatusIsThrottledToTenUpdatesASecond) {
    start();
    push_reported(1000.2, false, 0.5);
    push(1000.25, false, 0.5);  // within 0.1 s of the last update: not reported
    push_reported(1000.4, true);
    EXPECT_EQ(h.view.count_events("status:"), 2);
}

TEST_F(DisplayTest, ScoreTextChangesOnlyWhenTheScoreMovesMoreThanOneHundredth) {
    struct Step {
        double score;
        const char* text_after;
    };
    const Step steps[] = {
        {0.873, "匹配度: 0.87"}, {0.880, "匹配度: 0.87"}, {0.884, "匹配度: 0.88"}};
    start();
    double t = 1000.0;
    int texts = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.score);
        t += 0.2;
        push_reported(t, false, step.score);
        EXPECT_EQ(h.view.last("score:"), step.text_after);
        texts = h.view.count_events("score:");
    }
    EXPECT_EQ(texts, 2);
}

TEST_F(DisplayTest, PreviewOpensEmptyAtTheRegionSizeShowsMatchesAndClosesWhenUnticked) {
    h.state.show_preview = true;
    h.state.set_region({"100", "200", "321", "123"});  // as entered now
    start();
    push_reported(1000.2, false, 0.5);
    ASSERT_TRUE(wait_until([&] { return h.view.has_event("window:resize:VOze:321x123"); }));
    EXPECT_EQ(h.view.events(), (std::vector<std::string>{
                                   "status:搜索中... 区域: (100, 200, 120x90)",
                                   "alert:hide",
                                   "score:匹配度: 0.50",
                                   "window:open:VOze",
                                   "window:topmost:VOze",
                                   "window:resize:VOze:321x123",
                               }));
    EXPECT_EQ(h.view.open_windows().at("VOze"), cv::Size(321, 123));
    EXPECT_EQ(h.view.count_events("window:show:"), 0);  // empty until the first match

    push_reported(1000.4, true);
    ASSERT_TRUE(wait_until([&] { return h.view.count_events("window:show:VOze") == 1; }));
    const cv::Mat shown = h.view.shown_images().back();
    EXPECT_EQ(shown.at<cv::Vec3b>(20, 30), cv::Vec3b(0, 255, 0));           // rectangle corner
    EXPECT_EQ(shown.at<cv::Vec3b>(25, 38), scene().at<cv::Vec3b>(25, 38));  // inside untouched

    h.state.show_preview = false;
    push_reported(1000.6, false, 0.5);
    ASSERT_TRUE(wait_until([&] { return h.view.has_event("window:destroy:VOze"); }));
    EXPECT_TRUE(h.view.open_windows().empty());
}

TEST_F(DisplayTest, StopClosesThePreviewAndHidesTheBanner) {
    h.state.show_preview = true;
    start();
    push_reported(1000.2, true);
    ASSERT_TRUE(h.view.alert_shown());
    ASSERT_FALSE(h.view.open_windows().empty());
    thread->stop_and_join();
    EXPECT_FALSE(h.view.alert_shown());
    EXPECT_TRUE(h.view.open_windows().empty());
    const std::vector<std::string> events = h.view.events();
    EXPECT_EQ(std::vector<std::string>(events.end() - 2, events.end()),
              (std::vector<std::string>{"window:destroy_all", "alert:hide"}));
}

TEST_F(DisplayTest, RegionTextThatIsNoNumberFailsThePreviewPerResult) {
    h.state.show_preview = true;
    h.state.set_region({"100", "200", "wide", "90"});
    start();
    push(1000.2, false, 0.5);
    ASSERT_TRUE(
        wait_until([&] { return contains_line(h.console, "显示线程错误: 'wide' 不是整数"); }));
    EXPECT_EQ(h.manual_clock.pauses_s().back(), 0.1);
}

}  // namespace
}  // namespace detection
