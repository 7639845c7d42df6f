// The still-picture warning: a region that shows one colour, or the same
// picture, for 3 s while the game is in front is reported, and the report is
// taken back when the picture moves again.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "detection/frame/capture_worker.h"
#include "detection/frame/repeated_frame.h"
#include "detection/frame/still_frame_watch.h"
#include "support/engine_harness.h"
#include "support/wait.h"

namespace detection {
namespace {

using namespace testing;
using test_support::wait_until;
using Change = StillFrameWatch::Change;

// Checks when a motionless picture raises the warning and when it is taken back, first on
// StillFrameWatch directly and then through a real capture thread. The direct tests pass in each
// frame, whether it repeats the one before, a made-up time and whether the game is in front, and
// compare the change returned. The thread tests set a manual clock, let a few grabs happen at that
// time and count the warning events that reach the view. Meanwhile a consumer thread empties the
// run's frame queue.
cv::Mat plain(int value) {
    return cv::Mat(REGION_HEIGHT, REGION_WIDTH, CV_8UC3, cv::Scalar(value, value, value));
}

TEST(StillFrameWatch, RaisesAfterThreeStillSecondsInFrontAndClearsOnChange) {
    enum class Frame { Black, Grey, NoiseA, NoiseB };
    struct Step {
        Frame frame;
        double t_s;
        bool game_in_front;
        Change expected;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Frame B = Frame::Black, G = Frame::Grey, A = Frame::NoiseA, N = Frame::NoiseB;
    const Change NONE = Change::None, UP = Change::Raised, DOWN = Change::Cleared;
    // The 3 s limit is inclusive and counts from the start of the still stretch. In the restart
    // case the change at 2.5 begins a new count, so 5.0 is only 2.5 s in and 5.6, at 3.1 s,
    // raises. In the foreground case the count begins at 6.0, so 8.9 is too early and 9.0 raises.
    // Black turning grey is no repeat, yet it keeps the count because both frames are uniform.
    // Once raised, the warning is cleared by a new picture even when the game is not in front.
    const Case cases[] = {
        {"black for 3 s, then a picture",
         {{B, 0.0, true, NONE},
          {B, 2.9, true, NONE},
          {B, 3.0, true, UP},
          {B, 4.0, true, NONE},
          {A, 4.1, true, DOWN},
          {N, 4.2, true, NONE}}},
        {"uniform of changing colour is still uniform",
         {{B, 0.0, true, NONE}, {G, 1.5, true, NONE}, {B, 3.5, true, UP}}},
        {"the same picture over and over", {{A, 0.0, true, NONE}, {A, 3.2, true, UP}}},
        {"a normal scene never warns",
         {{A, 0.0, true, NONE}, {N, 2.0, true, NONE}, {A, 4.0, true, NONE}, {N, 9.0, true, NONE}}},
        {"one changed frame restarts the count",
         {{B, 0.0, true, NONE}, {A, 2.5, true, NONE}, {A, 5.0, true, NONE}, {A, 5.6, true, UP}}},
        {"nothing while the program is in front; the count starts with the game",
         {{B, 0.0, false, NONE},
          {B, 5.0, false, NONE},
          {B, 6.0, true, NONE},
          {B, 8.9, true, NONE},
          {B, 9.0, true, UP}}},
        {"a raised warning stays while the program comes to the front",
         {{B, 0.0, true, NONE}, {B, 3.0, true, UP}, {B, 4.0, false, NONE}, {A, 5.0, false, DOWN}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both objects remember earlier frames, so each case needs new ones; otherwise the last
        // frame of one case would count towards the next.
        StillFrameWatch watch;
        GrabSequence grabs;  // says which grab repeats the one before, as the grab loop does
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.t_s);
            const cv::Mat frame = step.frame == Frame::Black  ? plain(0)
                                  : step.frame == Frame::Grey ? plain(128)
                                  : step.frame == Frame::NoiseA
                                      ? noise_image(REGION_WIDTH, REGION_HEIGHT, 1)
                                      : noise_image(REGION_WIDTH, REGION_HEIGHT, 2);
            // The offset of 1000 shows that the count does not depend on a clock that starts at
            // zero. The steps that hit the limit exactly use whole seconds, so rounding cannot
            // move them.
            EXPECT_EQ(
                watch.observe(frame, grabs.next(frame), 1000.0 + step.t_s, step.game_in_front),
                step.expected);
        }
    }
}

TEST(StillFrameWatch, UniformMeansEveryPixelAndChannelAlike) {
    EXPECT_TRUE(is_uniform(plain(0)));
    // Uniform compares pixels with each other, not the channels within a pixel: 1, 2, 3, 4
    // everywhere is still one colour.
    EXPECT_TRUE(is_uniform(cv::Mat(3, 5, CV_8UC4, cv::Scalar(1, 2, 3, 4))));
    cv::Mat last_pixel = plain(0);
    // The smallest possible difference, 1 in one channel of the very last pixel, catches a scan
    // that stops early or skips a channel.
    last_pixel.at<cv::Vec3b>(REGION_HEIGHT - 1, REGION_WIDTH - 1) = cv::Vec3b(0, 0, 1);
    EXPECT_FALSE(is_uniform(last_pixel));
    // The parent image is a temporary, but the view shares ownership of its pixels and keeps them
    // alive.
    const cv::Mat view = noise_image(40, 40, 3)(cv::Rect(5, 5, 1, 1));  // one pixel, not continuous
    EXPECT_TRUE(is_uniform(view));
}

// The capture thread of a run with the fake screen and a clock the test moves.
class StillCaptureTest : public ::testing::Test {
  protected:
    StillCaptureTest() {
        // Started in the constructor's body, when run and done_ are already initialised, although
        // done_ is declared further down.
        consumer_ = std::thread([this] {
            while (!done_.load()) run->frame_queue.get_newest_for(std::chrono::milliseconds(5));
        });
    }
    ~StillCaptureTest() override {
        // The flag must be set before the join, or the loop would not end; the thread must be
        // joined, because destroying a joinable std::thread terminates the program.
        done_.store(true);
        consumer_.join();
    }
    // Lets a few more grabs happen at clock time t_s.
    bool grabs_at(double t_s) {
        // The clock moves before the count is read. A grab already in progress may still carry the
        // old time, so three more are awaited to have some that belong to t_s.
        h.manual_clock.set(t_s);
        const int seen = h.screen.grab_count();
        return wait_until([&] { return h.screen.grab_count() >= seen + 3; });
    }
    int warnings() const {
        return h.view.count_events(std::string("frame_warning:") + STILL_FRAME_WARNING);
    }
    // Taking a warning back is also a "frame_warning:" event but without the warning's text, so
    // the clears are what remains after subtracting the warnings.
    int clears() const { return h.view.count_events("frame_warning:") - warnings(); }

    EngineHarness h;
    EngineContext engine{h.services(h.manual_clock)};
    std::shared_ptr<RunContext> run = std::make_shared<RunContext>(1);

  private:
    std::atomic<bool> done_{false};
    std::thread consumer_;
};

TEST_F(StillCaptureTest, BlackGrabsWarnAfterThreeSecondsAndMovingOnesClearIt) {
    h.screen.set_painter([](int, const Grab& rect) {
        return cv::Mat(rect.height, rect.width, CV_8UC3, cv::Scalar(0, 0, 0));
    });
    {
        // The inner block destroys the capture thread before the last two counts, so those include
        // anything posted while it ended.
        RunThread capture(engine, run, capture_screen_thread);
        ASSERT_TRUE(grabs_at(1000.0));
        // 2.5 s after the first black grab is still under the limit; 1003.5 below is past it.
        ASSERT_TRUE(grabs_at(1002.5));
        EXPECT_EQ(warnings(), 0);
        ASSERT_TRUE(grabs_at(1003.5));
        ASSERT_TRUE(wait_until([&] { return warnings() == 1; }));
        EXPECT_TRUE(contains_line(h.console, STILL_FRAME_WARNING));
        ASSERT_TRUE(grabs_at(1010.0));
        EXPECT_EQ(warnings(), 1);  // once, not per frame

        // The painter is swapped while the capture runs. Using the index as the noise seed makes
        // successive grabs differ.
        h.screen.set_painter([](int index, const Grab& rect) {
            return noise_image(rect.width, rect.height, index);
        });
        ASSERT_TRUE(grabs_at(1010.5));
        ASSERT_TRUE(wait_until([&] { return clears() == 1; }));
        EXPECT_TRUE(contains_line(h.console, STILL_FRAME_CLEARED));
    }
    EXPECT_EQ(warnings(), 1);
    EXPECT_EQ(clears(), 1);  // nothing more to take back at the end
}

TEST_F(StillCaptureTest, AMovingSceneNeverWarns) {
    h.screen.set_painter(
        [](int index, const Grab& rect) { return noise_image(rect.width, rect.height, index); });
    {
        RunThread capture(engine, run, capture_screen_thread);
        // Ten clock times from 1000 to 1009 cover three times the limit, so a count that failed to
        // restart on changed pictures would show up.
        for (double t = 1000.0; t < 1010.0; t += 1.0) ASSERT_TRUE(grabs_at(t));
    }
    EXPECT_EQ(h.view.count_events("frame_warning:"), 0);
    EXPECT_FALSE(contains_line(h.console, STILL_FRAME_WARNING));
}

TEST_F(StillCaptureTest, BlackGrabsWhileTheProgramIsInFrontNeverWarn) {
    // Set before the capture starts, so that no black grab is counted as seen with the game in
    // front.
    h.state.program_in_front.store(true);
    h.screen.set_painter([](int, const Grab& rect) {
        return cv::Mat(rect.height, rect.width, CV_8UC3, cv::Scalar(0, 0, 0));
    });
    {
        RunThread capture(engine, run, capture_screen_thread);
        for (double t = 1000.0; t < 1010.0; t += 1.0) ASSERT_TRUE(grabs_at(t));
    }
    // The prefix matches warnings and clears alike: a warning that was not raised must not be
    // taken back either.
    EXPECT_EQ(h.view.count_events("frame_warning:"), 0);
}

}  // namespace
}  // namespace detection
