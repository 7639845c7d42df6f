// The consuming end of a pipeline run: the result-display thread with its key
// reaction, throttled status report, banner and live preview. The test pushes
// results and sets the wall clock.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "detection/react/match_reaction.h"
#include "detection/report/result_display.h"
#include "support/engine_harness.h"
#include "support/wait.h"

namespace detection {
namespace {

using namespace testing;
using test_support::wait_until;

// Runs the real display thread against recording doubles: the test puts results in the run's
// queue, moves the clock, then waits on what the view, keys or console noted. The thread member is
// declared last so that it is destroyed before the run, engine and harness it works on.
class DisplayTest : public ::testing::Test {
  protected:
    DisplayTest() { h.manual_clock.set(1000.0); }

    // Starts the display thread and waits until it has taken its start time.
    void start() {
        // The thread's first clock read is its start time. Without waiting for it, a following
        // push could move the clock first and the thread would start at the pushed time.
        const int reads = h.manual_clock.reads();
        // The new thread object is made before the old one is replaced, so a test that starts
        // twice stops and joins the first thread itself.
        thread = std::make_unique<RunThread>(engine, run, display_result_thread);
        ASSERT_TRUE(wait_until([&] { return h.manual_clock.reads() > reads; }));
    }

    // A result as a worker would make it from the scene, at clock time t.
    void push(double t, bool found, double score = 1.0) {
        // The clock moves before the result is queued, so the thread cannot pick up the result
        // while the clock still shows the earlier time.
        h.manual_clock.set(t);
        MatchResult result;
        result.match_found = found;
        result.max_val = score;
        result.frame_data = FrameData{scene(), t, {100, 200, 120, 90}, {}, {}};
        if (found) {
            // Kept in step with the frame's region: its origin (100, 200) plus the match's corner
            // (30, 20) gives the screen position (130, 220), which the expected status, console
            // and release texts repeat.
            result.img_rel_coords = {30, 20, 46, 32};
            result.screen_coords = {130, 220};
        }
        run->result_queue.try_put(std::move(result));
    }
    // Pushes at t and waits until the thread has reported it (t must be at least
    // the status interval after the previous report).
    void push_reported(double t, bool found, double score = 1.0) {
        // Counted before the push; a report that came in between would otherwise be part of the
        // baseline and the wait would never see an increase.
        const int before = h.view.count_events("status:");
        push(t, found, score);
        ASSERT_TRUE(wait_until([&] { return h.view.count_events("status:") > before; }));
    }

    EngineHarness h;
    EngineContext engine{h.services(h.manual_clock)};
    // Tests that start a second display thread put a fresh run context here before they call start
    // again.
    std::shared_ptr<RunContext> run = std::make_shared<RunContext>(1);
    std::unique_ptr<RunThread> thread;
};

// The position is the one push gives a found result, so the two must change together.
const std::string NO_KEY_LINE =
    "检测到匹配，但没有检测到可松开的按键（可能未按下或正在被屏蔽），位置: 屏幕(130, 220)";

TEST_F(DisplayTest, SecondFoundResultWithinTheCooldownPrintsTheRemainingTime) {
    start();
    push(1000.0, true);
    // Console lines of a reaction are written after its key events, so once this line shows, both
    // key calls have been recorded.
    ASSERT_TRUE(wait_until([&] { return contains_line(h.console, NO_KEY_LINE); }));
    EXPECT_EQ(h.keys.calls(),
              (std::vector<std::string>{"press_back_key", "get_pressed_configured_keys"}));

    // The cooldown is 0.5 s from the accepted reaction at 1000.0, so at 1000.3 there are 0.20 s
    // left.
    push(1000.3, true);
    ASSERT_TRUE(wait_until([&] {
        return contains_line(h.console, "匹配成功但在冷却期内，跳过本次触发（剩余冷却: 0.20秒）");
    }));
    // The skipped result does not even ask for the held keys, which would have made a third call.
    EXPECT_EQ(h.keys.calls().size(), 2U);  // no second tap

    // A skipped result must not restart the cooldown: counted from 1000.3, this one would still be
    // 0.3 s short.
    push(1000.5, true);  // 0.5 s after the accepted one: accepted again
    ASSERT_TRUE(wait_until([&] { return h.keys.calls().size() == 4; }));
}

TEST_F(DisplayTest, HeldSlotsAreReleasedInSlotOrderAfterTheTap) {
    // The fields of each key are type, config, display, key_name and key_area; the release calls
    // below are recorded with the type and the display text.
    h.keys.hold({{"w_key", "alpha.w", "字母 w", "w", "alpha"},
                 {"d_key", "alpha.d", "字母 d", "d", "alpha"}});
    start();
    push(1000.0, true);
    // Four calls are the tap, the query and one release for each of the two held slots.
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
    struct Case {
        bool ticked;
        std::vector<std::string> events;  // status and banner, in order
    };
    // When ticked, the found result yields two banner events, one from the reaction itself and one
    // after the status update. When unticked it yields neither, yet the hides are the same in both
    // cases.
    const Case cases[] = {
        {true,
         {"alert:reaction", "status:找到匹配! 屏幕坐标: (130, 220)", "alert:show",
          "status:搜索中... 区域: (100, 200, 120x90)", "alert:hide", "alert:hide"}},
        {false,
         {"status:找到匹配! 屏幕坐标: (130, 220)", "status:搜索中... 区域: (100, 200, 120x90)",
          "alert:hide", "alert:hide"}},  // the last hide: the end of the run
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticked);
        edit_settings(h.state,
                      [&](settings::SettingsState& s) { s.show_match_notification = c.ticked; });
        // The view keeps recording across both cases, so only events from this index on belong to
        // the current one.
        const int from = static_cast<int>(h.view.events().size());
        run = std::make_shared<RunContext>(c.ticked ? 1 : 2);
        start();
        // Times continue from where the clock stands: the first case pushes at 1000.2 and 1000.4,
        // the second at 1000.6 and 1000.8.
        const double t = h.manual_clock.now_s();
        push_reported(t + 0.2, true);
        push_reported(t + 0.4, false, 0.5);
        thread->stop_and_join();  // every event of both results is recorded now
        std::vector<std::string> seen;
        const std::vector<std::string> events = h.view.events();
        for (auto it = events.begin() + from; it != events.end(); ++it) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. Score events are left out because their place is not checked here.
            if (it->rfind("status:", 0) == 0 || it->rfind("alert:", 0) == 0) seen.push_back(*it);
        }
        EXPECT_EQ(seen, c.events);
    }
}

TEST_F(DisplayTest, StatusIsThrottledToTenUpdatesASecond) {
    start();
    // The thread started at 1000.0, so at 1000.2 the status interval of 0.1 s has passed and this
    // first result is reported.
    push_reported(1000.2, false, 0.5);
    push(1000.25, true);  // within 0.1 s of the last update: reacted to, not reported
    // The key calls are the sign that the thread has taken this result, since no status follows.
    // Without the wait, the next push could move the clock to 1000.4 before it is handled, and it
    // would be reported.
    ASSERT_TRUE(wait_until([&] { return !h.keys.calls().empty(); }));
    push_reported(1000.4, false, 0.5);
    thread->stop_and_join();
    EXPECT_EQ(h.view.count_events("status:"), 2);
    // The found result's status is dropped and not made up for later; the second update belongs to
    // the result at 1000.4.
    EXPECT_EQ(h.view.count_events("status:找到匹配"), 0);
}

TEST_F(DisplayTest, ScoreTextChangesOnlyWhenTheScoreMovesMoreThanOneHundredth) {
    start();
    push_reported(1000.2, false, 0.873);
    push_reported(1000.4, false, 0.880);  // 0.007 from the shown 0.873: kept
    // The comparison is with the score on show, not with the previous result: 0.884 - 0.873 is
    // 0.011, whereas from 0.880 it would be only 0.004 and the text would stay.
    push_reported(1000.6, false, 0.884);  // 0.011: changed
    thread->stop_and_join();
    std::vector<std::string> texts;
    for (const std::string& event : h.view.events()) {
        if (event.rfind("score:", 0) == 0) texts.push_back(event);
    }
    // The text has two decimals, so 0.884 is shown as 0.88.
    EXPECT_EQ(texts, (std::vector<std::string>{"score:匹配度: 0.87", "score:匹配度: 0.88"}));
}

TEST_F(DisplayTest, PreviewOpensEmptyAtTheRegionSizeShowsMatchesAndClosesWhenUnticked) {
    edit_settings(h.state, [&](settings::SettingsState& s) { s.show_preview = true; });
    // The region as entered now (not the run's):
    edit_settings(h.state, [&](settings::SettingsState& s) {
        // Differs from the 120x90 region that the pushed frames carry, so a window of 321x123
        // shows which of the two sizes was used.
        s.region = {"100", "200", "321", "123"};
    });
    start();
    push_reported(1000.2, false, 0.5);
    // The resize is the last event of this result, so after it the complete list can be compared.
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
    // at() takes the row first, so (20, 30) is x 30, y 20, the match's corner within the frame.
    // Pixels are in BGR order, which makes (0, 255, 0) green.
    EXPECT_EQ(shown.at<cv::Vec3b>(20, 30), cv::Vec3b(0, 255, 0));           // rectangle corner
    // A pixel within the match still equals the scene's, so the rectangle is an outline and not
    // filled.
    EXPECT_EQ(shown.at<cv::Vec3b>(25, 38), scene().at<cv::Vec3b>(25, 38));  // inside untouched

    // The setting takes effect within the same run: the window closes while the next result is
    // handled, without a restart.
    edit_settings(h.state, [&](settings::SettingsState& s) { s.show_preview = false; });
    push_reported(1000.6, false, 0.5);
    ASSERT_TRUE(wait_until([&] { return h.view.has_event("window:destroy:VOze"); }));
    EXPECT_TRUE(h.view.open_windows().empty());
}

TEST_F(DisplayTest, StopClosesThePreviewAndHidesTheBanner) {
    edit_settings(h.state, [&](settings::SettingsState& s) { s.show_preview = true; });
    start();
    push_reported(1000.2, true);
    // Both must be up before the stop, or the checks after it would pass with nothing to close or
    // hide.
    ASSERT_TRUE(wait_until([&] { return h.view.alert_shown() && !h.view.open_windows().empty(); }));
    thread->stop_and_join();
    EXPECT_FALSE(h.view.alert_shown());
    EXPECT_TRUE(h.view.open_windows().empty());
    const std::vector<std::string> events = h.view.events();
    // The end of the run closes the windows first and hides the banner last, so these are the
    // final two events.
    EXPECT_EQ(std::vector<std::string>(events.end() - 2, events.end()),
              (std::vector<std::string>{"window:destroy_all", "alert:hide"}));
}

TEST_F(DisplayTest, RegionTextThatIsNoNumberFailsThePreviewPerResult) {
    edit_settings(h.state, [&](settings::SettingsState& s) { s.show_preview = true; });
    edit_settings(h.state, [&](settings::SettingsState& s) {
        // The region is kept as the text that was entered, so a width that is no number comes to
        // light only when the display thread needs the preview's size.
        s.region = {"100", "200", "wide", "90"};
    });
    start();
    push(1000.2, false, 0.5);
    ASSERT_TRUE(
        wait_until([&] { return contains_line(h.console, "显示线程错误: 'wide' 不是整数"); }));
    // After the error the thread pauses through its clock, and the manual clock notes the length,
    // so the 0.1 s can be checked without timing it.
    ASSERT_TRUE(wait_until([&] { return !h.manual_clock.pauses_s().empty(); }));
    EXPECT_EQ(h.manual_clock.pauses_s().front(), 0.1);
}

// The banner after a reaction and the plot's feed do not wait for the status
// throttle: a found result between two status updates still shows the banner
// (held by the view) and leaves a reaction mark with its latency.
TEST_F(DisplayTest, EveryReactionReachesBannerAndPlotBetweenStatusUpdates) {
    struct Case {
        const char* what;
        bool banner_ticked;
        keys::BackKeyTap tap;
        keys::HeldKeyRelease release;  // of the held D
        double latency_ms;             // of the mark
        const char* failure;           // shown in the window; nullptr: none
    };
    // A failed tap still shows the banner and leaves a mark, only without a latency. A failed
    // release keeps the 30 ms, because this latency belongs to the back key and not to the
    // release.
    const Case cases[] = {
        {"key sent", true, keys::BackKeyTap::Sent, keys::HeldKeyRelease::Released, 30.0, nullptr},
        {"banner unticked", false, keys::BackKeyTap::Sent, keys::HeldKeyRelease::Released, 30.0,
         nullptr},
        {"key failed", true, keys::BackKeyTap::Failed, keys::HeldKeyRelease::Released,
         NO_LATENCY_MS, "背身键发送失败（详见控制台）"},
        {"release failed", true, keys::BackKeyTap::Sent, keys::HeldKeyRelease::Failed, 30.0,
         "松开按键失败: 字母 d（详见控制台）"},
    };
    keys::PressedKey held_d;
    held_d.type = "d_key";
    held_d.config = "alpha.d";
    held_d.display = "字母 d";
    held_d.key_name = "d";
    held_d.key_area = "alpha";
    // Set once and held through all the cases; only the tap and release results change between
    // them.
    h.keys.hold({held_d});
    int run_id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        edit_settings(h.state, [&](settings::SettingsState& s) {
            s.show_match_notification = c.banner_ticked;
        });
        h.keys.set_tap_result(c.tap);
        h.keys.set_release_result(c.release);
        // The view's records add up over the cases, so each case is judged by what came after
        // these three baselines.
        const std::size_t scores_before = h.view.scores().size();
        const int reactions_before = h.view.count_events("alert:reaction");
        const int failures_before = h.view.count_events("failure:");
        run = std::make_shared<RunContext>(run_id++);
        start();
        const double t = h.manual_clock.now_s() + 1.0;  // past any cooldown
        push_reported(t, false, 0.5);
        // Found 20 ms later: inside the status interval, so no status update.
        h.manual_clock.set(t + 0.05);
        MatchResult found;
        found.match_found = true;
        found.max_val = 0.97;
        found.frame_data = FrameData{scene(), t + 0.02, {100, 200, 120, 90}, {}, {}};
        found.img_rel_coords = {30, 20, 46, 32};
        found.screen_coords = {130, 220};
        run->result_queue.try_put(std::move(found));
        // No status will announce the found result, so the wait is for its samples: two score
        // points and one reaction mark.
        ASSERT_TRUE(wait_until([&] { return h.view.scores().size() >= scores_before + 3; }));
        thread->stop_and_join();

        EXPECT_EQ(h.view.count_events("status:找到匹配"), 0);
        EXPECT_EQ(h.view.count_events("alert:reaction") - reactions_before,
                  c.banner_ticked ? 1 : 0);
        EXPECT_EQ(h.view.count_events("failure:") - failures_before, c.failure ? 1 : 0);
        if (c.failure) {
            EXPECT_EQ(h.view.last("failure:"), c.failure);
        }
        const std::vector<ScoreSample> scores = h.view.scores();
        ASSERT_EQ(scores.size(), scores_before + 3);
        // Both results as score points, the found one's reaction as a mark.
        const auto is_mark = [](const ScoreSample& s) {
            return s.kind == ScoreSample::Kind::Reaction;
        };
        // The search begins at the baseline, as earlier cases have left marks of their own.
        const auto mark =
            std::find_if(scores.begin() + static_cast<long>(scores_before), scores.end(), is_mark);
        ASSERT_NE(mark, scores.end());
        // The mark stands at the time the frame was grabbed, not at t + 0.05 when the reaction
        // ran.
        EXPECT_DOUBLE_EQ(mark->time_s, t + 0.02);
        EXPECT_DOUBLE_EQ(mark->score, 0.97);
        EXPECT_NEAR(mark->latency_ms, c.latency_ms, 1e-6);
        EXPECT_EQ(
            std::count_if(scores.begin() + static_cast<long>(scores_before), scores.end(), is_mark),
            1);
    }
}

// A key reaction that prints as the real one does, and a console that notes
// how many key events had gone out when each line was written.
class KeyEventCount {
  public:
    void add() { ++events_; }
    int events() const { return events_; }

  private:
    int events_ = 0;
};

// Prints each line just before counting its key event. Lines written at once would therefore carry
// the counts 0, 1, 2 and 3, while lines held back until the reaction's last key event all carry 4.
class PrintingKeys final : public keys::KeyReaction {
  public:
    PrintingKeys(common::Console& console, KeyEventCount& count)
        : console_(console), count_(count) {}
    keys::BackKeyTap press_back_key() override {
        console_.print_line("tap down");
        count_.add();
        console_.print_line("tap up");
        count_.add();
        return keys::BackKeyTap::Sent;
    }
    std::vector<keys::PressedKey> get_pressed_configured_keys() override {
        return {{"d_key", "alpha.d", "字母 d", "d", "alpha"},
                {"x_key", "alpha.x", "字母 x", "x", "alpha"}};
    }
    keys::HeldKeyRelease release_specific_key(const std::string&, const keys::PressedKey& key, int,
                                              int) override {
        console_.print_line("release " + key.display);
        count_.add();
        // Only x fails, which gives the test one failure text to look for after the last key
        // event.
        return key.key_name == "x" ? keys::HeldKeyRelease::Failed : keys::HeldKeyRelease::Released;
    }

  private:
    common::Console& console_;
    KeyEventCount& count_;
};

class EventCountingConsole final : public common::Console {
  public:
    explicit EventCountingConsole(const KeyEventCount& count) : count_(count) {}
    std::vector<std::pair<std::string, int>> lines() const { return lines_; }

  protected:
    // Runs when a line is really written, which can be later than the print_line call. The count
    // is taken here, so a line that was held back gets the higher number.
    void write_line(std::string_view line) override {
        lines_.emplace_back(std::string(line), count_.events());
    }

  private:
    // Refers to the counter that the keys also add to, so the counter must outlive both.
    const KeyEventCount& count_;
    std::vector<std::pair<std::string, int>> lines_;
};

TEST(Reaction, NoConsoleLineIsWrittenBeforeTheLastKeyEvent) {
    EngineHarness h;
    KeyEventCount count;
    EventCountingConsole console(count);
    PrintingKeys keys(console, count);
    // Put together by hand so that the printing keys and the counting console take the places of
    // the harness's own.
    EngineContext engine{
        {h.state, h.view, h.scheduler, keys, console, h.manual_clock, h.screen.factory()}};
    engine.stage_log.reset();
    h.manual_clock.set(1000.0);
    MatchResult found;
    found.match_found = true;
    found.frame_data = FrameData{scene(), 1000.0, {100, 200, 120, 90}, {}, {}};
    found.screen_coords = {130, 220};

    // Called on the test's own thread, so everything is recorded when it returns and nothing needs
    // waiting for.
    react_to_match(engine, found, 1000.0);
    // Every line after all four key events, in the order printed.
    EXPECT_EQ(console.lines(),
              (std::vector<std::pair<std::string, int>>{
                  {"tap down", 4}, {"tap up", 4}, {"release 字母 d", 4}, {"release 字母 x", 4}}));
    EXPECT_EQ(h.view.count_events("failure:松开按键失败: 字母 x（详见控制台）"), 1);
}

// A key reaction whose key events take time on the test's clock, as the real
// one's do: the back key's tap holds for 50 ms, each release takes 2 ms.
class TimedKeys final : public keys::KeyReaction {
  public:
    // An empty failing name equals none of the key names used here, so every release succeeds.
    TimedKeys(ManualClock& clock, keys::BackKeyTap tap, std::vector<keys::PressedKey> held,
              std::string failing)
        : clock_(clock), tap_(tap), held_(std::move(held)), failing_(std::move(failing)) {}
    keys::BackKeyTap press_back_key() override {
        // Only a tap that was sent uses up time; one that failed or is not configured returns with
        // the clock unmoved.
        if (tap_ == keys::BackKeyTap::Sent) advance_ms(50.0);
        return tap_;
    }
    std::vector<keys::PressedKey> get_pressed_configured_keys() override { return held_; }
    keys::HeldKeyRelease release_specific_key(const std::string&, const keys::PressedKey& key, int,
                                              int) override {
        // A failed release takes its 2 ms too, so a stamp taken simply at the end of the reaction
        // would differ from one taken at the last successful key-up.
        advance_ms(2.0);
        return key.key_name == failing_ ? keys::HeldKeyRelease::Failed
                                        : keys::HeldKeyRelease::Released;
    }

  private:
    // Moves the shared clock forward, so the code under test sees the key event's duration in its
    // next reading.
    void advance_ms(double ms) { clock_.set(clock_.now_s() + ms / 1000.0); }
    ManualClock& clock_;
    keys::BackKeyTap tap_;
    std::vector<keys::PressedKey> held_;
    std::string failing_;
};

// The reaction's last key-up closes its stage times and gives the latency
// that the window's readout shows; the back key's key-down stays the other.
TEST(Reaction, LastKeyUpIsStampedAndMeasuredFromTheGrab) {
    const keys::PressedKey d{"d_key", "alpha.d", "字母 d", "d", "alpha"};
    const keys::PressedKey x{"x_key", "alpha.x", "字母 x", "x", "alpha"};
    struct Case {
        const char* what;
        keys::BackKeyTap tap;
        std::vector<keys::PressedKey> held;
        std::string failing;  // key name whose release fails
        double release_ms;    // frame grabbed 10 ms before the reaction
        double back_key_ms;
    };
    // Release times count from the grab: 10 + 50 + 2 + 2 = 64 ms with two keys held, and 10 + 50 =
    // 60 with none. When x fails, the last key-up is that of d at 62, although the clock goes on
    // to 64. Without a back key it is 10 + 2 = 12.
    const Case cases[] = {
        {"two held", keys::BackKeyTap::Sent, {d, x}, "", 64.0, 10.0},
        {"none held: the back key's release", keys::BackKeyTap::Sent, {}, "", 60.0, 10.0},
        {"last release failed", keys::BackKeyTap::Sent, {d, x}, "x", 62.0, 10.0},
        {"no back key", keys::BackKeyTap::NotConfigured, {d}, "", 12.0, NO_LATENCY_MS},
        {"nothing went out", keys::BackKeyTap::Failed, {}, "", NO_LATENCY_MS, NO_LATENCY_MS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A harness of its own gives each case an empty view, so the samples can be counted from
        // zero.
        EngineHarness h;
        TimedKeys keys(h.manual_clock, c.tap, c.held, c.failing);
        EngineContext engine{
            {h.state, h.view, h.scheduler, keys, h.console, h.manual_clock, h.screen.factory()}};
        engine.stage_log.reset();
        h.manual_clock.set(1000.0);
        MatchResult found;
        found.match_found = true;
        found.max_val = 0.96;
        found.frame_data = FrameData{scene(), 999.99, {100, 200, 120, 90}, {}, {}};

        react_to_match(engine, found, 1000.0);
        // The reaction writes its stage times into the result it was given, so they are read back
        // from the same object.
        const StageTimes& t = found.frame_data.stages;
        EXPECT_DOUBLE_EQ(t.reaction_start_s, 1000.0);
        // An exact comparison is right here, since the table holds the constant itself and not a
        // computed value.
        if (c.release_ms == NO_LATENCY_MS) {
            EXPECT_EQ(t.keys_released_s, 0.0);  // not reached
        } else {
            EXPECT_NEAR(t.keys_released_s, 999.99 + c.release_ms / 1000.0, 1e-9);
        }
        const std::vector<ScoreSample> scores = h.view.scores();
        // Calling the reaction directly yields just its mark; the score points seen in the display
        // tests do not come from it.
        ASSERT_EQ(scores.size(), 1U);
        EXPECT_EQ(scores[0].kind, ScoreSample::Kind::Reaction);
        EXPECT_NEAR(scores[0].release_latency_ms, c.release_ms, 1e-6);
        // The back key's latency ends at its key-down, before the 50 ms hold, so it stays 10 ms
        // however many releases follow.
        EXPECT_NEAR(scores[0].latency_ms, c.back_key_ms, 1e-6);
    }
}

}  // namespace
}  // namespace detection
