// Runs in single-thread mode, started through run control.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "detection/run/run_control.h"
#include "support/engine_harness.h"
#include "support/wait.h"

namespace detection {
namespace {

using namespace testing;
using test_support::wait_until;

class SingleThreadLoopTest : public ::testing::Test {
  protected:
    SingleThreadLoopTest() {
        edit_settings(h.state, [&](settings::SettingsState& s) { s.use_multithread = false; });
    }

    void start(Clock& clock) {
        control = std::make_unique<RunControl>(h.services(clock));
        control->toggle_matching();
    }

    EngineHarness h;
    std::unique_ptr<RunControl> control;
};

TEST_F(SingleThreadLoopTest, PathWithoutImageIsRefusedWithADialog) {
    // A set path whose image did not load: no run that fails on every frame.
    h.state.set_template(nullptr);
    h.view.dismiss_dialog();  // answered at once; the GUI thread shows it modally
    start(h.system_clock);
    EXPECT_EQ(
        h.view.events(),
        (std::vector<std::string>{
            "status:模板图片未加载: model/1k.png",
            "dialog:模板图片未加载: model/1k.png\n请确认文件存在且是PNG、JPEG或BMP彩色图片"}));
    EXPECT_EQ(h.view.button_text(), "开启识别");
    EXPECT_FALSE(control->is_running());
    EXPECT_EQ(control->phase(), RunPhase::Idle);
    EXPECT_EQ(control->live_thread_count(), 0);
    EXPECT_EQ(h.screen.opened(), 0);
}

TEST_F(SingleThreadLoopTest, StartShowsTheTemplateSizeAndStartsNoWorker) {
    start(h.system_clock);
    ASSERT_TRUE(wait_until([&] { return h.view.has_event("status:模板大小: 16x12"); }));
    EXPECT_EQ(control->live_thread_count(), 1);
    ASSERT_TRUE(wait_until([&] { return !h.keys.calls().empty(); }));  // it matches and reacts

    // Stop: "停止中...", then "开启识别" from the loop while still disabled,
    // then enabled by the clean-up.
    control->toggle_matching();
    ASSERT_TRUE(wait_until([&] { return control->live_thread_count() == 0; }));
    EXPECT_EQ(h.view.button_text(), "开启识别");
    EXPECT_FALSE(h.view.button_enabled());
    EXPECT_EQ(control->phase(), RunPhase::Stopping);
    h.scheduler.run_until_idle();
    EXPECT_TRUE(h.view.button_enabled());
    EXPECT_EQ(h.view.status(), "已停止识别");
    EXPECT_EQ(control->phase(), RunPhase::Idle);
}

TEST_F(SingleThreadLoopTest, FailedGrabEveryFrameIsShownAndRetriedOnceASecond) {
    h.screen.fail_every_grab("grab failed");
    start(h.manual_clock);
    ASSERT_TRUE(wait_until([&] { return h.screen.grab_count() >= 4; }));
    EXPECT_EQ(h.view.status().rfind("截图错误: grab failed", 0), 0U);
    control->toggle_matching();
    ASSERT_TRUE(wait_until([&] { return control->live_thread_count() == 0; }));
    const std::vector<double> pauses = h.manual_clock.pauses_s();
    EXPECT_GE(pauses.size(), 3U);
    for (const double pause_s : pauses) EXPECT_EQ(pause_s, 1.0);
    EXPECT_EQ(h.view.count_events("status:截图错误: grab failed"), h.screen.grab_count());
}

TEST_F(SingleThreadLoopTest, PreviewShowsTheRegionLiveAtTheSizeReadAtTheStart) {
    edit_settings(h.state, [&](settings::SettingsState& s) { s.show_preview = true; });
    // The template shows for 300 ms, then noise for 300 ms, and so on. Phases in time rather
    // than alternate frames: the preview shows at most one frame per interval, and when noise
    // takes longer to match than the template (slow builds), alternate frames alias so that
    // only the noise frames are ever shown.
    const auto painting_start = std::chrono::steady_clock::now();
    h.screen.set_painter([painting_start](int, const Grab&) {
        const auto elapsed = std::chrono::steady_clock::now() - painting_start;
        const bool template_phase = (elapsed / std::chrono::milliseconds(300)) % 2 == 0;
        return template_phase ? scene() : noise_image(REGION_WIDTH, REGION_HEIGHT, 11);
    });
    start(h.system_clock);
    ASSERT_TRUE(wait_until([&] { return h.view.count_events("window:show:VOze") >= 1; }));
    // The running loop keeps its region.
    edit_settings(h.state, [&](settings::SettingsState& s) {
        s.region = {"0", "0", "500", "500"};
    });
    bool saw_marked = false;
    bool saw_plain = false;
    ASSERT_TRUE(wait_until([&] {
        for (const cv::Mat& image : h.view.shown_images()) {
            const bool marked = image.at<cv::Vec3b>(20, 30) == cv::Vec3b(0, 255, 0);
            saw_marked = saw_marked || marked;
            saw_plain = saw_plain || !marked;
        }
        return saw_marked && saw_plain;
    }));
    EXPECT_EQ(h.view.count_events("window:resize:"), 1);
    EXPECT_TRUE(h.view.has_event("window:resize:VOze:120x90"));
    for (const Grab& grab : h.screen.grabs()) EXPECT_EQ(grab, (Grab{100, 200, 120, 90}));
    control->toggle_matching();
    ASSERT_TRUE(wait_until([&] { return control->live_thread_count() == 0; }));
    h.scheduler.run_until_idle();
    EXPECT_TRUE(h.view.open_windows().empty());
    EXPECT_FALSE(h.view.alert_shown());
}

}  // namespace
}  // namespace detection
