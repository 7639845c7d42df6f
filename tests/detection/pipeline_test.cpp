// The producing half of a pipeline run: the frame queue, the capture thread,
// the matching workers and the frame-rate readout.
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "detection/frame/capture_worker.h"
#include "detection/frame/fps_meter.h"
#include "detection/frame/fps_update.h"
#include "detection/frame/matching_worker.h"
#include "detection/frame/repeated_frame.h"
#include "detection/frame/sync_queue.h"
#include "detection/react/stage_times.h"
#include "detection/report/result_display.h"
#include "support/engine_harness.h"
#include "support/wait.h"

namespace detection {
namespace {

using namespace testing;
using test_support::wait_until;

TEST(FrameQueue, FullQueueDropsTheOldestAndNeverHoldsMoreThanTen) {
    SyncQueue<int> queue(FRAME_QUEUE_CAPACITY);
    for (int i = 0; i < 15; ++i) queue.put_dropping_oldest(i);
    EXPECT_EQ(queue.size(), 10U);
    EXPECT_FALSE(queue.try_put(99));
    for (int expected = 5; expected < 15; ++expected) {
        EXPECT_EQ(queue.get_for(std::chrono::milliseconds(0)), expected);
    }
    EXPECT_EQ(queue.get_for(std::chrono::milliseconds(1)), std::nullopt);
}

TEST(FrameQueue, WorkersTakeTheNewestFrameAndDropTheOlderOnes) {
    SyncQueue<int> queue(FRAME_QUEUE_CAPACITY);
    for (int i = 0; i < 4; ++i) queue.put_dropping_oldest(i);
    EXPECT_EQ(queue.get_newest_for(std::chrono::milliseconds(0)), 3);
    EXPECT_EQ(queue.size(), 0U);
    EXPECT_EQ(queue.get_newest_for(std::chrono::milliseconds(1)), std::nullopt);
}

TEST(FrameQueue, StaysBoundedWithAConsumerRacingTheProducer) {
    SyncQueue<int> queue(FRAME_QUEUE_CAPACITY);
    std::atomic<bool> done{false};
    std::size_t largest = 0;
    std::thread consumer([&] {
        while (!done) {
            queue.get_for(std::chrono::milliseconds(1));
            largest = std::max(largest, queue.size());
        }
    });
    for (int i = 0; i < 20000; ++i) {
        queue.put_dropping_oldest(i);
        EXPECT_LE(queue.size(), FRAME_QUEUE_CAPACITY);
    }
    done = true;
    consumer.join();
    EXPECT_LE(largest, FRAME_QUEUE_CAPACITY);
}

// A stopping run wakes every wait on its queues at once: waits far longer
// than any test are cut short (a missed wake-up hangs the test), items already
// queued are still handed out, and no wait starts again afterwards.
TEST(FrameQueue, AStopEndsEveryWaitAtOnce) {
    constexpr auto FOREVER = std::chrono::hours(1);
    RunContext run(1);
    std::optional<FrameData> taken;
    std::optional<MatchResult> result;
    bool demand = true;
    std::thread worker([&] { taken = run.frame_queue.get_newest_for(FOREVER); });
    std::thread display([&] { result = run.result_queue.get_for(FOREVER); });
    ASSERT_TRUE(
        wait_until([&] { return run.frame_queue.wait_for_demand(std::chrono::seconds(0)); }));
    std::thread capture([&] {
        // Demand is met by nothing the test queues: only the stop ends it.
        run.frame_queue.try_put(FrameData{});
        demand = run.frame_queue.wait_for_demand(FOREVER);
    });
    run.stop();
    worker.join();
    display.join();
    capture.join();
    EXPECT_FALSE(demand);
    EXPECT_FALSE(result.has_value());
    // The frame was either taken before the stop or is still queued for a
    // last taker; a wait after the stop takes what is left, then returns.
    const std::optional<FrameData> left = run.frame_queue.get_for(FOREVER);
    EXPECT_NE(taken.has_value(), left.has_value());
    EXPECT_FALSE(run.frame_queue.get_for(FOREVER).has_value());
    EXPECT_TRUE(run.stop_event.is_set());
}

// Runs one capture thread on a fresh run; frames carry their grab number in
// their first pixel. The capture grabs only while a worker waits for a frame:
// start_consumer() plays that worker and keeps every frame it takes.
class CaptureTest : public ::testing::Test {
  protected:
    CaptureTest() {
        h.screen.set_painter([](int index, const Grab& rect) {
            cv::Mat image(rect.height, rect.width, CV_8UC3, cv::Scalar(0, 0, 0));
            image.at<cv::Vec3b>(0, 0) = cv::Vec3b(index % 256, index / 256, 0);
            return image;
        });
    }
    ~CaptureTest() override { stop_consumer(); }
    static int grab_number(const FrameData& frame) {
        const cv::Vec3b pixel = frame.original.at<cv::Vec3b>(0, 0);
        return pixel[0] + 256 * pixel[1];
    }
    void start_consumer() {
        consumer_ = std::thread([this] {
            while (!consumer_done_.load()) {
                auto frame = run->frame_queue.get_newest_for(std::chrono::milliseconds(20));
                if (!frame) continue;
                const std::lock_guard lock(mutex_);
                taken_.push_back(std::move(*frame));
            }
        });
    }
    void stop_consumer() {
        consumer_done_.store(true);
        if (consumer_.joinable()) consumer_.join();
    }
    std::vector<FrameData> drain() {
        stop_consumer();
        std::vector<FrameData> frames;
        while (auto frame = run->frame_queue.get_for(std::chrono::milliseconds(0))) {
            frames.push_back(std::move(*frame));
        }
        const std::lock_guard lock(mutex_);
        frames.insert(frames.begin(), taken_.begin(), taken_.end());
        return frames;
    }

    EngineHarness h;
    EngineContext engine{h.services(h.system_clock)};
    std::shared_ptr<RunContext> run = std::make_shared<RunContext>(1);

  private:
    std::thread consumer_;
    std::atomic<bool> consumer_done_{false};
    std::mutex mutex_;
    std::vector<FrameData> taken_;
};

TEST_F(CaptureTest, GrabsOnlyWhileAWorkerWaitsAndHandsOverEveryFrameInOrder) {
    {
        RunThread capture(engine, run, capture_screen_thread);
        // Nobody waits for a frame: nothing is grabbed, nothing queued.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_EQ(h.screen.grab_count(), 0);
        start_consumer();
        ASSERT_TRUE(wait_until([&] { return h.screen.grab_count() >= 25; }));
    }
    const std::vector<FrameData> frames = drain();
    ASSERT_GE(frames.size(), 20U);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (i > 0) {
            EXPECT_GT(grab_number(frames[i]), grab_number(frames[i - 1]));
        }
        EXPECT_EQ(frames[i].original.size(), cv::Size(REGION_WIDTH, REGION_HEIGHT));
        EXPECT_EQ(frames[i].original.type(), CV_8UC3);
        EXPECT_TRUE(frames[i].original.isContinuous());
        // The grab's own timestamps: it began before the frame was made.
        EXPECT_GT(frames[i].stages.grab_start_s, 0.0);
        EXPECT_LE(frames[i].stages.grab_start_s, frames[i].stages.grabbed_s);
        EXPECT_EQ(frames[i].stages.grabbed_s, frames[i].timestamp);
    }
    EXPECT_EQ(h.screen.opened(), 1);  // one grabber for the whole run
}

// Every grab is compared with the one before it on the capture thread: a
// repeat carries the flag and its picture's number, a new picture does not.
TEST_F(CaptureTest, FramesSayWhetherTheyRepeatTheGrabBefore) {
    constexpr int GRABS_PER_PICTURE = 3;
    h.screen.set_painter([](int index, const Grab& rect) {
        const int picture = index / GRABS_PER_PICTURE;
        cv::Mat image(rect.height, rect.width, CV_8UC3, cv::Scalar(0, 0, 0));
        image.at<cv::Vec3b>(0, 0) = cv::Vec3b(picture % 256, picture / 256, 0);
        return image;
    });
    start_consumer();
    {
        RunThread capture(engine, run, capture_screen_thread);
        ASSERT_TRUE(wait_until([&] { return h.screen.grab_count() >= 25; }));
    }
    const std::vector<FrameData> frames = drain();
    ASSERT_GE(frames.size(), 10U);
    int repeats = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const int picture = grab_number(frames[i]);
        SCOPED_TRACE(picture);
        // Grab numbers count from 1: a picture's number is its first grab's.
        EXPECT_EQ(frames[i].grab.picture_id,
                  static_cast<std::uint64_t>(picture * GRABS_PER_PICTURE + 1));
        if (i > 0 && grab_number(frames[i - 1]) == picture) {
            EXPECT_TRUE(frames[i].grab.unchanged);
        }
        if (frames[i].grab.unchanged) ++repeats;
    }
    EXPECT_GT(repeats, 0);
}

TEST_F(CaptureTest, RegionChangedDuringTheRunDoesNotChangeItsFrames) {
    start_consumer();
    {
        RunThread capture(engine, run, capture_screen_thread);
        ASSERT_TRUE(wait_until([&] { return h.screen.grab_count() >= 3; }));
        edit_settings(h.state, [&](settings::SettingsState& s) {
            s.region = {"5", "6", "70", "80"};
        });
        const int seen = h.screen.grab_count();
        ASSERT_TRUE(wait_until([&] { return h.screen.grab_count() >= seen + 5; }));
    }
    for (const Grab& grab : h.screen.grabs()) EXPECT_EQ(grab, (Grab{100, 200, 120, 90}));
    for (const FrameData& frame : drain())
        EXPECT_EQ(frame.region, (platform::DesktopRect{100, 200, 120, 90}));
}

TEST_F(CaptureTest, FailedGrabIsPrintedAndTheLoopGoesOn) {
    h.screen.set_painter([](int index, const Grab& rect) -> cv::Mat {
        if (index < 2) throw platform::PlatformError("grab failed");
        return cv::Mat(rect.height, rect.width, CV_8UC3, cv::Scalar(1, 2, 3));
    });
    start_consumer();
    RunThread capture(engine, run, capture_screen_thread);
    ASSERT_TRUE(wait_until([&] { return h.screen.grab_count() >= 3; }));
    EXPECT_EQ(count_lines_starting(h.console, "截图错误: "), 2);
    EXPECT_TRUE(contains_line(h.console, "截图错误: grab failed"));
    EXPECT_TRUE(h.view.has_event("failure:截图错误: grab failed"));  // seen in the window too
}

// Matching workers fed by the test.
class MatchingTest : public ::testing::Test {
  protected:
    void push_frames(int count, const cv::Mat& image) {
        for (int i = 0; i < count; ++i) {
            FrameData frame{image, 0.0, {100, 200, 120, 90}, {}, {}};
            frame.grab = grabs_.next(image);  // as the capture thread does
            run->frame_queue.put_dropping_oldest(std::move(frame));
        }
    }
    // One frame at a time: a worker takes the newest frame and drops older
    // ones, so frames pushed together would not all be matched.
    std::vector<MatchResult> match_frames(int count, const cv::Mat& image) {
        std::vector<MatchResult> results;
        for (int i = 0; i < count; ++i) {
            push_frames(1, image);
            std::vector<MatchResult> one = take_results(1);
            if (one.empty()) break;
            results.push_back(std::move(one[0]));
        }
        EXPECT_EQ(results.size(), static_cast<std::size_t>(count));
        return results;
    }
    std::vector<MatchResult> take_results(std::size_t count) {
        std::vector<MatchResult> results;
        while (results.size() < count) {
            auto result = run->result_queue.get_for(std::chrono::seconds(20));
            if (!result) break;
            results.push_back(std::move(*result));
        }
        return results;
    }

    EngineHarness h;
    EngineContext engine{h.services(h.manual_clock)};
    std::shared_ptr<RunContext> run = std::make_shared<RunContext>(1);

  private:
    GrabSequence grabs_;
};

TEST_F(MatchingTest, FoundResultCarriesRectangleAndScreenCoordinates) {
    RunThread worker(engine, run,
                     [](EngineContext& e, RunContext& r) { matching_thread(e, r, 3); });
    push_frames(1, scene());
    const std::vector<MatchResult> results = take_results(1);
    ASSERT_EQ(results.size(), 1U);
    EXPECT_TRUE(results[0].match_found);
    EXPECT_NEAR(results[0].max_val, 1.0, 1e-6);
    EXPECT_EQ(results[0].img_rel_coords, (ImageRect{30, 20, 46, 32}));
    EXPECT_EQ(results[0].screen_coords, (ScreenPoint{130, 220}));
    EXPECT_EQ(results[0].thread_id, 3);
}

TEST_F(MatchingTest, ThresholdIsReadForEveryFrame) {
    struct Case {
        const char* threshold;
        bool found;
    };
    RunThread worker(engine, run,
                     [](EngineContext& e, RunContext& r) { matching_thread(e, r, 0); });
    // Noise that does not contain the template: a poor score, but at least 0.
    const cv::Mat unrelated = noise_image(REGION_WIDTH, REGION_HEIGHT, 99);
    // "1.5" is no threshold: the last valid one (0.1) stays in use.
    for (const Case c :
         {Case{"0.9", false}, Case{"0.1", true}, Case{"1.5", true}, Case{"1.0", false}}) {
        SCOPED_TRACE(c.threshold);
        edit_settings(h.state, [&](settings::SettingsState& s) { s.threshold = c.threshold; });
        for (const MatchResult& result : match_frames(3, unrelated)) {
            EXPECT_EQ(result.match_found, c.found);
            // Far below the threshold the worker only proves it; the score
            // shown is computed when the status shows it.
            EXPECT_LT(exact_score(result), 0.9);
            if (!result.score_exact) {
                EXPECT_LE(exact_score(result), result.max_val);
            }
        }
    }
}

// A grab with the same pixels as the grab before it gets that picture's result
// without a match; one pixel changed, outside the match, is matched.
TEST_F(MatchingTest, UnchangedPictureGetsTheSameResultAndIsCountedAsSkipped) {
    RunThread worker(engine, run,
                     [](EngineContext& e, RunContext& r) { matching_thread(e, r, 0); });
    engine.frame_counts.take_rates(0.0);
    const cv::Mat picture = scene();
    cv::Mat one_pixel = picture.clone();
    one_pixel.at<cv::Vec3b>(0, 0)[0] ^= 1;
    std::vector<MatchResult> results;
    for (const cv::Mat& image : {picture, picture.clone(), one_pixel}) {
        push_frames(1, image);
        std::vector<MatchResult> one = take_results(1);
        ASSERT_EQ(one.size(), 1U);
        results.push_back(std::move(one[0]));
    }
    for (const MatchResult& result : results) {
        EXPECT_TRUE(result.match_found);
        EXPECT_TRUE(result.reacted);
        EXPECT_EQ(result.img_rel_coords, results[0].img_rel_coords);
        EXPECT_EQ(result.max_val, results[0].max_val);
    }
    const FrameCounts::Rates rates = engine.frame_counts.take_rates(1.0);
    EXPECT_EQ(rates.matched_per_s, 2.0);
    EXPECT_EQ(rates.repeated_per_s, 1.0);
}

TEST_F(MatchingTest, AThresholdTextThatStopsBeingValidKeepsTheRunOnTheLastValidOne) {
    RunThread worker(engine, run,
                     [](EngineContext& e, RunContext& r) { matching_thread(e, r, 0); });
    edit_settings(h.state, [&](settings::SettingsState& s) { s.threshold = "0.95"; });
    for (const char* text : {"abc", "", "0.", "1.5"}) {
        SCOPED_TRACE(text);
        edit_settings(h.state, [&](settings::SettingsState& s) { s.threshold = text; });
        push_frames(1, scene());
        const std::vector<MatchResult> results = take_results(1);
        ASSERT_EQ(results.size(), 1U);
        EXPECT_TRUE(results[0].match_found);
    }
    EXPECT_EQ(count_lines_starting(h.console, "匹配线程 0 错误: "), 0);
}

TEST_F(MatchingTest, FailurePerFrameIsPrintedPausedAndMatchingResumes) {
    struct Case {
        const char* what;
        void (*break_it)(DetectionState&);
        std::string line;  // empty: only the prefix is known (OpenCV's text)
    };
    const Case cases[] = {
        {"no template", [](DetectionState& s) { s.set_template(nullptr); },
         "匹配线程 0 错误: 模板图片未加载"},
        {"template one pixel wider than the region",
         [](DetectionState& s) {
             s.set_template(std::make_shared<const cv::Mat>(noise_image(121, 10, 3)));
         },
         ""},
    };
    RunThread worker(engine, run,
                     [](EngineContext& e, RunContext& r) { matching_thread(e, r, 0); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int lines_before = count_lines_starting(h.console, "匹配线程 0 错误: ");
        const std::size_t pauses_before = h.manual_clock.pauses_s().size();
        c.break_it(h.state);
        // One frame at a time: a worker takes the newest frame and drops older ones.
        for (int i = 1; i <= 3; ++i) {
            push_frames(1, scene());
            ASSERT_TRUE(wait_until([&] {
                return count_lines_starting(h.console, "匹配线程 0 错误: ") == lines_before + i;
            }));
        }
        if (!c.line.empty()) {
            EXPECT_TRUE(contains_line(h.console, c.line));
            // The run looks healthy otherwise: the window must say it too.
            EXPECT_TRUE(h.view.has_event("failure:" + c.line));
        }
        ASSERT_TRUE(
            wait_until([&] { return h.manual_clock.pauses_s().size() == pauses_before + 3; }));
        const std::vector<double> pauses = h.manual_clock.pauses_s();
        for (std::size_t i = pauses_before; i < pauses.size(); ++i) EXPECT_EQ(pauses[i], 0.1);
        EXPECT_EQ(run->result_queue.size(), 0U);

        edit_settings(h.state, [&](settings::SettingsState& s) { s.threshold = "0.9"; });
        h.state.set_template(scene_template());
        push_frames(1, scene());
        const std::vector<MatchResult> results = take_results(1);
        ASSERT_EQ(results.size(), 1U);
        EXPECT_TRUE(results[0].match_found);
    }
}

TEST_F(MatchingTest, TemplateReplacedDuringTheRunIsPickedUpWhole) {
    // The screen holds two marks; template A is the one at (10, 10), 16x12,
    // template B the one at (60, 40), 20x15.
    const cv::Mat screen = noise_image(REGION_WIDTH, REGION_HEIGHT, 5);
    const cv::Rect a(10, 10, 16, 12);
    const cv::Rect b(60, 40, 20, 15);
    h.state.set_template(std::make_shared<const cv::Mat>(screen(a).clone()));
    RunThread w0(engine, run, [](EngineContext& e, RunContext& r) { matching_thread(e, r, 0); });
    RunThread w1(engine, run, [](EngineContext& e, RunContext& r) { matching_thread(e, r, 1); });
    const auto rect_of = [](const cv::Rect& r) {
        return ImageRect{r.x, r.y, r.x + r.width, r.y + r.height};
    };
    for (const MatchResult& result : match_frames(6, screen)) {
        EXPECT_EQ(result.img_rel_coords, rect_of(a));
    }
    h.state.set_template(std::make_shared<const cv::Mat>(screen(b).clone()));
    for (const MatchResult& result : match_frames(6, screen)) {
        EXPECT_EQ(result.img_rel_coords, rect_of(b));
        EXPECT_NEAR(result.max_val, 1.0, 1e-6);
    }
}

// Capture, worker and reaction on real threads and the system clock: the
// stage times of a reaction are in order (up to the reaction's last key-up),
// and the stages add up to the whole in-process latency, from the start of the
// grab to the back key's key-down.
TEST(PipelineStages, ReactionTimestampsAreInOrderAndTheStagesAddUp) {
    EngineHarness h;
    EngineContext engine{h.services(h.system_clock)};
    auto run = std::make_shared<RunContext>(1);
    std::optional<MatchResult> found;
    {
        RunThread capture(engine, run, capture_screen_thread);
        RunThread worker(engine, run,
                         [](EngineContext& e, RunContext& r) { matching_thread(e, r, 0); });
        ASSERT_TRUE(wait_until([&] {
            while (auto result = run->result_queue.get_for(std::chrono::milliseconds(0))) {
                if (result->match_found && result->reacted) {
                    found = std::move(result);
                    return true;
                }
            }
            return false;
        }));
    }
    const StageTimes& t = found->frame_data.stages;
    const double times[] = {t.grab_start_s,     t.grabbed_s,  t.taken_s,        t.decided_s,
                            t.reaction_start_s, t.key_down_s, t.keys_released_s};
    for (std::size_t i = 0; i < std::size(times); ++i) {
        EXPECT_GT(times[i], 0.0) << i;
        if (i > 0) {
            EXPECT_LE(times[i - 1], times[i]) << i;
        }
    }
    const StageDurations d = stage_durations(t);
    EXPECT_NEAR(d.grab_ms + d.queue_ms + d.match_ms + d.handover_ms + d.key_ms, d.total_ms, 1e-6);
    EXPECT_NEAR(d.total_ms, (t.key_down_s - t.grab_start_s) * 1000.0, 1e-6);
    EXPECT_NEAR(d.match_ms, (t.decided_s - t.taken_s) * 1000.0, 1e-9);
    EXPECT_NEAR(d.released_ms, (t.keys_released_s - t.grab_start_s) * 1000.0, 1e-6);
    // The worker that found the match reacted itself: nothing between the
    // decision and the reaction but the cooldown check.
    EXPECT_EQ(h.keys.calls().front(), "press_back_key");
    EXPECT_EQ(format_stage_line(StageDurations{1, 2, 3, 4, 5, 15, 70}),
              "stages grab_ms=1.000 queue_ms=2.000 match_ms=3.000 handover_ms=4.000 "
              "key_ms=5.000 total_ms=15.000 released_ms=70.000");
}

TEST(FpsMeterTest, FirstCallMakesNoReadingAndSteadyTenMillisecondFramesRead103Point4) {
    FpsMeter meter(100.0);                               // program start
    EXPECT_EQ(meter.record_frame(101.0), std::nullopt);  // one timestamp only
    EXPECT_EQ(meter.current_fps(), 0.0);
    // The first call set the time of the last reading: nothing until 0.5 s later.
    for (int ms = 10; ms < 500; ms += 10) {
        EXPECT_EQ(meter.record_frame(101.0 + ms / 1000.0), std::nullopt) << ms;
    }
    const std::optional<double> reading = meter.record_frame(101.5);
    ASSERT_TRUE(reading);
    EXPECT_DOUBLE_EQ(*reading, 103.4);  // 30 timestamps over 0.29 s
    EXPECT_EQ(fps_text(*reading), "FPS: 103.4");
}

TEST(FpsMeterTest, UpdateFpsPostsTheReadingWithOneDecimal) {
    EngineHarness h;
    h.manual_clock.set(-1.0);
    EngineContext engine(h.services(h.manual_clock));
    // 26 frames 20 ms apart from 0: the first makes no reading, the one at 0.5 s
    // reads 26 timestamps over 0.5 s, a whole value.
    for (int i = 0; i <= 25; ++i) {
        h.manual_clock.set(i * 20 / 1000.0);
        update_fps(engine);
    }
    EXPECT_EQ(h.view.events(), std::vector<std::string>{"fps:FPS: 52.0"});
}

}  // namespace
}  // namespace detection
