// The real meterlock on an X server of its own, started by a click on "开启识别"
// like a person would, against meter-sim: the back key W reaches the
// simulator, the held D is released once and its presses are swallowed, the
// banner shows, a second click stops the run, and closing saves the settings.
#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "meterlock_fixture.h"
#include "support/child_process.h"
#include "ui_driver.h"

// After gtest: Xlib's macros would break its headers.
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;

constexpr const char* BANNER_TITLE = "匹配提示";
constexpr const char* NOTICE_TITLE = "热键提示";
constexpr int SIM_TIMEOUT_MS = 60000;
constexpr int APPEARANCES = 4;

int number_after(const std::string& text, const std::string& key) {
    std::smatch match;
    if (!std::regex_search(text, match, std::regex(key + "=([0-9]+)"))) return -1;
    return std::stoi(match[1]);
}

// Pixels of one colour in a window, as the X server shows it.
int count_pixels(Display* display, Window window, unsigned long rgb) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0) return -1;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return -1;
    int count = 0;
    for (int y = 0; y < attributes.height; ++y) {
        for (int x = 0; x < attributes.width; ++x) {
            if ((XGetPixel(image, x, y) & 0xFFFFFF) == rgb) ++count;
        }
    }
    XDestroyImage(image);
    return count;
}

constexpr unsigned long REACTION_MARK_RGB = 0x00E676;  // the plot's reaction marks

using e2e::CONTROL_WINDOW_TITLE;
using e2e::START_TIMEOUT_MS;

class MeterlockE2eTest : public e2e::MeterlockFixture {};

TEST_F(MeterlockE2eTest, ClickStartReactsToTheMeterAndCloseSaves) {
    test_support::ChildProcess meterlock(METERLOCK_BIN, {}, work_, log_file("meterlock.log"));
    e2e::UiDriver driver;
    const auto window = driver.wait_for_window(CONTROL_WINDOW_TITLE, START_TIMEOUT_MS);
    ASSERT_TRUE(window.has_value()) << test_support::read_text(log_file("meterlock.log"));
    const auto start = driver.find_start_button(*window, START_TIMEOUT_MS);
    ASSERT_TRUE(start.has_value());
    driver.click(*start);

    // Appearances long enough that any healthy run catches every one; the
    // reaction figures come from scripts/bench-e2e, not from here.
    test_support::ChildProcess sim(
        METER_SIM_BIN,
        {"--count", std::to_string(APPEARANCES), "--hold-ms", "200", "--interval-ms", "900",
         "--hold-key", "d", "--repress-ms", "150"},
        work_, log_file("sim.log"));
    bool banner_seen = false;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(SIM_TIMEOUT_MS);
    while (!sim.poll() && std::chrono::steady_clock::now() < limit) {
        banner_seen = banner_seen || driver.wait_for_window(BANNER_TITLE, 0).has_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(sim.poll(), 0) << test_support::read_text(log_file("sim.log"));
    const std::string report = test_support::read_text(log_file("sim.log"));
    EXPECT_GE(number_after(report, "hits"), APPEARANCES - 1) << report;
    // D is released at a match whenever it is held then; the simulator presses
    // it again 150 ms after each release, and those presses are swallowed.
    EXPECT_GE(number_after(report, "releases"), 1) << report;
    EXPECT_GE(number_after(report, "represses_swallowed"), 1) << report;
    EXPECT_TRUE(banner_seen);

    // The run hotkey stops the run, whichever window has the focus, and a
    // notice over the game says so (a click does the same: the gui tests).
    driver.tap_key("F10");
    EXPECT_TRUE(driver.wait_for_window(NOTICE_TITLE, START_TIMEOUT_MS).has_value());
    const auto stopped = [&] {
        return test_support::read_text(log_file("meterlock.log")).find("[停止] 清理资源...") !=
               std::string::npos;
    };
    for (int i = 0; i < 100 && !stopped(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(stopped()) << test_support::read_text(log_file("meterlock.log"));

    // The window shows the run's score and its reactions: the figures (also
    // printed once the plot has taken the run's last results) and the
    // reaction marks of the plot.
    const std::regex figures(
        "\\[统计\\] 匹配度: [0-9]\\.[0-9]{2} \\| 最近一球峰值: [0-9.]+ \\| "
        "本次反应: ([0-9]+) 次 \\| 反应延迟: [0-9]+ ms");
    std::smatch summary;
    std::string log_text;
    for (int i = 0; i < 100; ++i) {
        log_text = test_support::read_text(log_file("meterlock.log"));
        if (std::regex_search(log_text, summary, figures)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(summary.empty()) << log_text;
    EXPECT_GE(std::stoi(summary[1]), APPEARANCES - 1) << summary[0];
    EXPECT_GT(count_pixels(driver.display(), *window, REACTION_MARK_RGB), 0);

    // Closing through the window manager's protocol saves and ends the program.
    const auto before = fs::last_write_time(work_ / "last_config.json");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    driver.request_close(*window);
    EXPECT_EQ(meterlock.wait_for(START_TIMEOUT_MS), 0);
    EXPECT_GT(fs::last_write_time(work_ / "last_config.json"), before);
    const std::string log = test_support::read_text(log_file("meterlock.log"));
    EXPECT_NE(log.find("匹配成功，按下背身键(字母 w)"), std::string::npos) << log;
    EXPECT_NE(log.find("检测到匹配，松开按键(字母 d)"), std::string::npos) << log;
}

}  // namespace
