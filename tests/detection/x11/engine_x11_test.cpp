// One detection run against the real X server of the test run: the capture
// thread grabs through XShm while a second client shows the template. The key
// reaction is the recording stand-in.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "detection/run/run_control.h"
#include "platform/screen_grabber.h"
#include "support/engine_harness.h"
#include "support/wait.h"
#include "test_client.h"

namespace detection {
namespace {

using namespace testing;
using test_support::wait_until;

// 0xRRGGBB as an OpenCV BGR colour.
cv::Scalar bgr(unsigned long rgb) {
    return {static_cast<double>(rgb & 0xFF), static_cast<double>((rgb >> 8) & 0xFF),
            static_cast<double>((rgb >> 16) & 0xFF)};
}

TEST(EngineX11, RunFindsTheTemplateThatAnotherClientShowsAndReacts) {
    constexpr unsigned long LEFT_RGB = 0x123456;
    constexpr unsigned long RIGHT_RGB = 0xFF0080;
    constexpr int HALF_WIDTH = 20;
    constexpr int HEIGHT = 30;
    // The template: what the two windows painted below will show side by side.
    cv::Mat templ(HEIGHT, 2 * HALF_WIDTH, CV_8UC3, bgr(LEFT_RGB));
    templ(cv::Rect(HALF_WIDTH, 0, HALF_WIDTH, HEIGHT)).setTo(bgr(RIGHT_RGB));

    EngineHarness h;
    h.state.set_template(std::make_shared<const cv::Mat>(templ));
    edit_settings(h.state, [&](settings::SettingsState& s) {
        s.region = {"380", "280", "120", "90"};
    });
    h.keys.hold({{"d_key", "alpha.d", "字母 d", "d", "alpha"}});
    RunControl control({h.state, h.view, h.scheduler, h.keys, h.console, h.system_clock,
                        [] { return platform::open_screen_grabber(); }});
    test_support::TestClient client;

    control.toggle_matching();
    ASSERT_TRUE(wait_until(
        [&] { return h.view.status().rfind("搜索中... 区域: (380, 280, 120x90)", 0) == 0; }));
    EXPECT_TRUE(h.keys.calls().empty());

    client.paint(400, 300, HALF_WIDTH, HEIGHT, LEFT_RGB);
    client.paint(400 + HALF_WIDTH, 300, HALF_WIDTH, HEIGHT, RIGHT_RGB);
    ASSERT_TRUE(wait_until([&] { return h.keys.calls().size() >= 3; }));
    const std::vector<std::string> calls = h.keys.calls();
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 3),
              (std::vector<std::string>{"press_back_key", "get_pressed_configured_keys",
                                        "release:d_key:字母 d:400,300"}));
    ASSERT_TRUE(
        wait_until([&] { return h.view.has_event("status:找到匹配! 屏幕坐标: (400, 300)"); }));
    ASSERT_TRUE(wait_until([&] { return h.view.count_events("fps:FPS: ") > 0; }));

    control.toggle_matching();
    ASSERT_TRUE(wait_until([&] { return control.live_thread_count() == 0; }));
    h.scheduler.run_until_idle();
    EXPECT_EQ(h.view.status(), "已停止识别");
    EXPECT_FALSE(h.view.alert_shown());
}

}  // namespace
}  // namespace detection
