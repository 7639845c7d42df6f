// Template capture below the window: the frame ring, the arm's own grabbing
// and the tap on a detection run's capture path.
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "capture/capture_arm.h"
#include "capture/frame_ring.h"
#include "detection/run/run_control.h"
#include "support/engine_harness.h"
#include "support/fake_platform/fake_screen.h"
#include "support/wait.h"

namespace capture {
namespace {

cv::Mat picture(int width, int height, int value) {
    return cv::Mat(height, width, CV_8UC3, cv::Scalar(value, value, value));
}

constexpr std::size_t BYTES_10x10 = 10 * 10 * 3;

TEST(FrameRing, KeepsTheLastSpanAndSharesUnchangedPictures) {
    FrameRing ring(1.5, 1 << 30);
    // 100 frames per second for 3 s; the picture changes every 5 frames, as a
    // game drawing at 20 frames per second would.
    for (int i = 0; i <= 300; ++i) {
        ring.on_frame(picture(10, 10, (i / 5) % 256), i * 0.01);
    }
    const std::vector<CapturedFrame> frames = ring.frames();
    ASSERT_EQ(frames.size(), 151u);  // every grab of the last 1.5 s
    EXPECT_NEAR(frames.front().timestamp_s, 1.5, 1e-9);
    EXPECT_NEAR(frames.back().timestamp_s, 3.0, 1e-9);
    // 31 distinct pictures (frames 150..300 span the values 30..60): each once.
    EXPECT_EQ(ring.bytes(), 31 * BYTES_10x10);
    EXPECT_EQ(frames[0].image.data, frames[4].image.data);  // shared pixels
    EXPECT_NE(frames[4].image.data, frames[5].image.data);
}

TEST(FrameRing, MemoryCapAndANewSizeDropTheOldest) {
    FrameRing ring(10.0, 3 * BYTES_10x10);
    for (int i = 0; i < 5; ++i) ring.on_frame(picture(10, 10, i), i * 0.01);
    ASSERT_EQ(ring.size(), 3u);
    EXPECT_EQ(ring.bytes(), 3 * BYTES_10x10);
    EXPECT_EQ(ring.frames().front().image.at<cv::Vec3b>(0, 0)[0], 2);

    ring.on_frame(picture(12, 10, 9), 0.5);  // the region changed
    EXPECT_EQ(ring.size(), 1u);
    EXPECT_EQ(ring.bytes(), 12 * 10 * 3u);
    ring.clear();
    EXPECT_EQ(ring.size(), 0u);
    EXPECT_EQ(ring.bytes(), 0u);
}

TEST(CaptureArm, GrabsOnItsOwnWhileIdleAndLeavesItToARun) {
    detection::DetectionState state;
    edit_settings(state, [&](settings::SettingsState& s) { s.region = {"5", "6", "32", "24"}; });
    platform::fake::FakeScreen screen;
    detection::SystemClock clock;
    std::atomic<bool> run_active{false};
    CaptureArm arm(
        state, [&screen] { return screen.open_grabber(); }, clock,
        [&run_active] { return run_active.load(); });

    arm.arm();
    EXPECT_EQ(state.frame_sink().get(), arm.ring());
    ASSERT_TRUE(test_support::wait_until([&] { return arm.ring()->size() >= 5; }));
    EXPECT_EQ(screen.requests().front(), (platform::fake::GrabRequest{5, 6, 32, 24}));

    run_active = true;  // the run grabs now; the arm's thread waits
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::size_t grabs = screen.requests().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(screen.requests().size(), grabs);

    const std::vector<CapturedFrame> frames = arm.freeze();
    EXPECT_GE(frames.size(), 5u);
    EXPECT_EQ(frames.back().image.size(), cv::Size(32, 24));
    EXPECT_FALSE(arm.armed());
    EXPECT_EQ(state.frame_sink(), nullptr);
}

TEST(CaptureArm, ABadRegionIsReportedAndRetried) {
    detection::DetectionState state;
    edit_settings(state, [&](settings::SettingsState& s) { s.region = {"0", "0", "abc", "24"}; });
    platform::fake::FakeScreen screen;
    detection::SystemClock clock;
    CaptureArm arm(
        state, [&screen] { return screen.open_grabber(); }, clock, [] { return false; });
    arm.arm();
    ASSERT_TRUE(test_support::wait_until([&] { return !arm.last_grab_error().empty(); }));
    EXPECT_EQ(arm.ring()->size(), 0u);
    edit_settings(state, [&](settings::SettingsState& s) { s.region = {"0", "0", "16", "8"}; });
    ASSERT_TRUE(test_support::wait_until([&] { return arm.ring()->size() > 0; }));
    arm.disarm();
    EXPECT_FALSE(arm.armed());
}

// A running pipeline feeds the sink from its own grabs: the same pixels the
// matchers get, without a copy.
TEST(CaptureTap, ARunFeedsTheFrameSink) {
    detection::testing::EngineHarness h;
    auto ring = std::make_shared<FrameRing>();
    h.state.set_frame_sink(ring);
    detection::RunControl control(h.services(h.system_clock));
    control.toggle_matching();
    ASSERT_TRUE(test_support::wait_until([&] { return ring->size() >= 5; }));
    control.toggle_matching();
    ASSERT_TRUE(test_support::wait_until([&] { return control.live_thread_count() == 0; }));
    const std::vector<CapturedFrame> frames = ring->frames();
    EXPECT_EQ(frames.back().image.size(),
              cv::Size(detection::testing::REGION_WIDTH, detection::testing::REGION_HEIGHT));
    EXPECT_EQ(cv::norm(frames.back().image, detection::testing::scene(), cv::NORM_INF), 0.0);
    // Every grab of the unchanged scene shares one picture.
    EXPECT_EQ(ring->bytes(), frames.back().image.total() * 3);
}

}  // namespace
}  // namespace capture
