// The players' zip under Wine, end to end: the zip is unpacked into a fresh
// folder with the demo profile, meterlock.exe and meter-sim.exe run in one Wine
// session on its private Xvfb, and the test drives the control window through
// the X server like a person: a click on "开启识别", 20 release pictures while
// the simulator holds D, then a close request. The settings file it leaves is
// compared byte for byte with the one the Linux build writes after the same
// actions. The reaction figures under Wine are printed.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include "support/child_process.h"
#include "ui_driver.h"
#include "xvfb_server.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* CONTROL_WINDOW_TITLE = "CorvelNBA2KOL Ai锁扣篮条工具";
constexpr const char* BANNER_TITLE = "匹配提示";
constexpr const char* NOTICE_TITLE = "热键提示";
constexpr const char* SCALER_WINDOW_TITLE = "模板缩放工具";
constexpr int APPEARANCES = 20;
constexpr int MIN_HITS = 18;
// Long appearances: on a loaded 2-core machine grabs through Wine's GDI slow
// down to about 15 frames a second and the Wine processes stall now and then
// (200 ms pictures were missed there); the figures printed are Wine's.
constexpr int HOLD_MS = 400;
constexpr int INTERVAL_MS = 1200;
// Wine starts Qt slowly on a loaded machine.
constexpr int WINE_START_TIMEOUT_MS = 120000;
constexpr int LINUX_START_TIMEOUT_MS = 30000;
constexpr int SIM_TIMEOUT_MS = 120000;
constexpr int EXIT_TIMEOUT_MS = 60000;
// The Linux reference run lasts about as long as a short run of the Wine one.
constexpr std::chrono::milliseconds REFERENCE_RUN_MS{2000};

std::string read_file(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

std::string first_line(const fs::path& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

std::string value_after(const std::string& text, const std::string& key) {
    std::smatch match;
    if (!std::regex_search(text, match, std::regex(key + "=([0-9.a-z]+)"))) return {};
    return match[1];
}

int number_after(const std::string& text, const std::string& key) {
    const std::string value = value_after(text, key);
    return value.empty() ? -1 : std::atoi(value.c_str());
}

// Windows come and go while the driver looks at them (Wine's and Qt's
// short-lived windows); a request on one that has just gone is no failure.
int ignore_x_errors(Display* /*display*/, XErrorEvent* /*error*/) {
    return 0;
}

void run_quietly(const std::string& command) {
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

class WineE2eTest : public ::testing::Test {
  protected:
    void SetUp() override {
        XSetErrorHandler(ignore_x_errors);
        ASSERT_TRUE(fs::exists(WINDOWS_ZIP))
            << WINDOWS_ZIP << " is missing: run scripts/package-windows after the build";
        const std::string display = first_line(fs::path(WINE_SESSION_DIR) / "display");
        ASSERT_FALSE(display.empty()) << "no Wine session in " << WINE_SESSION_DIR;
        display_ = std::make_unique<test_support::ScopedDisplay>(":" + display);
        root_ = fs::path(WINE_E2E_DIR);
        fs::remove_all(root_);
        for (const char* folder : {"linux", "windows", "logs"})
            fs::create_directories(root_ / folder);
        // The players' folder: the zip as it is, the demo profile, the simulator.
        run_quietly("cd '" + (root_ / "windows").string() + "' && cmake -E tar xf '" + WINDOWS_ZIP +
                    "'");
        for (const char* folder : {"linux", "windows"}) {
            fs::copy(DEMO_PROFILE_DIR, root_ / folder,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
        fs::copy_file(METER_SIM_EXE, root_ / "windows" / "meter-sim.exe");
    }

    fs::path log(const std::string& name) const { return root_ / "logs" / name; }

    // A Windows program of the folder under the test session's Wine.
    std::unique_ptr<test_support::ChildProcess> start_windows(const std::string& program,
                                                              std::vector<std::string> arguments,
                                                              const std::string& log_name) const {
        arguments.insert(arguments.begin(), {"run", WINE_SESSION_DIR, program});
        return std::make_unique<test_support::ChildProcess>(WINE_SESSION_SCRIPT, arguments,
                                                            root_ / "windows", log(log_name));
    }

    fs::path root_;
    std::unique_ptr<test_support::ScopedDisplay> display_;
};

TEST_F(WineE2eTest, ZipRunsTheMeterAndSavesWhatLinuxSaves) {
    e2e::UiDriver driver;

    // The Linux build, same actions: start, a short run, close request.
    {
        test_support::ChildProcess linux_meterlock(METERLOCK_BIN, {}, root_ / "linux",
                                                   log("linux.log"));
        const auto window = driver.wait_for_window(CONTROL_WINDOW_TITLE, LINUX_START_TIMEOUT_MS);
        ASSERT_TRUE(window.has_value()) << test_support::read_text(log("linux.log"));
        const auto start = driver.find_start_button(*window, LINUX_START_TIMEOUT_MS);
        ASSERT_TRUE(start.has_value());
        driver.click(*start);
        std::this_thread::sleep_for(REFERENCE_RUN_MS);
        driver.request_close(*window);
        ASSERT_EQ(linux_meterlock.wait_for(EXIT_TIMEOUT_MS), 0)
            << test_support::read_text(log("linux.log"));
        // The Windows program's window must not be mistaken for this one.
        ASSERT_TRUE(driver.wait_for_window_gone(CONTROL_WINDOW_TITLE, EXIT_TIMEOUT_MS));
    }

    // The Windows program from the zip.
    auto meterlock = start_windows("meterlock.exe", {}, "meterlock.log");
    const auto window = driver.wait_for_window(CONTROL_WINDOW_TITLE, WINE_START_TIMEOUT_MS);
    ASSERT_TRUE(window.has_value()) << test_support::read_text(log("meterlock.log"));
    const auto start = driver.find_start_button(*window, WINE_START_TIMEOUT_MS);
    ASSERT_TRUE(start.has_value()) << "no start button seen in the control window";
    driver.click(*start);

    auto sim = start_windows("meter-sim.exe",
                             {"--count", std::to_string(APPEARANCES), "--hold-ms",
                              std::to_string(HOLD_MS), "--interval-ms", std::to_string(INTERVAL_MS),
                              "--start-delay-ms", "3000", "--hold-key", "d", "--repress-ms", "150"},
                             "sim.log");
    bool banner_seen = false;
    const auto limit = Clock::now() + std::chrono::milliseconds(SIM_TIMEOUT_MS);
    while (!sim->poll() && Clock::now() < limit) {
        banner_seen = banner_seen || driver.wait_for_window(BANNER_TITLE, 0).has_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(sim->poll(), 0) << test_support::read_text(log("sim.log"));
    const std::string report = test_support::read_text(log("sim.log"));
    std::printf("[ wine ] %s\n", report.c_str());
    std::printf("[ wine ] meter-sim.exe under Wine: hits=%d/%d p50_ms=%s p99_ms=%s\n",
                number_after(report, "hits"), APPEARANCES, value_after(report, "p50_ms").c_str(),
                value_after(report, "p99_ms").c_str());
    EXPECT_GE(number_after(report, "hits"), MIN_HITS) << report;
    // D is released once at the first match; the simulator presses it again
    // 150 ms after, and those presses are swallowed for the 2 s of the block.
    EXPECT_GE(number_after(report, "releases"), 1) << report;
    EXPECT_GE(number_after(report, "represses_swallowed"), 1) << report;
    EXPECT_TRUE(banner_seen) << "the banner never showed";

    // The run hotkey stops the run through the system's keyboard hook, and a
    // notice over the game says so.
    driver.tap_key("F10");
    EXPECT_TRUE(driver.wait_for_window(NOTICE_TITLE, EXIT_TIMEOUT_MS).has_value())
        << test_support::read_text(log("meterlock.log"));

    driver.request_close(*window);
    EXPECT_EQ(meterlock->wait_for(EXIT_TIMEOUT_MS), 0)
        << test_support::read_text(log("meterlock.log"));
    const std::string console = test_support::read_text(log("meterlock.log"));
    EXPECT_NE(console.find("匹配成功，按下背身键(字母 w)"), std::string::npos) << console;
    EXPECT_NE(console.find("检测到匹配，松开按键(字母 d)"), std::string::npos) << console;
    EXPECT_NE(console.find("[停止] 开始停止识别..."), std::string::npos) << console;
    // Wine has no Desktop Duplication: the run grabs with BitBlt on its timer
    // and says why.
    EXPECT_NE(
        console.find("截图方式: 每 10 ms 定时截图（DXGI 桌面复制不可用：系统未实现，如 Wine）"),
        std::string::npos)
        << console;

    const std::string windows_config = read_file(root_ / "windows" / "last_config.json");
    const std::string linux_config = read_file(root_ / "linux" / "last_config.json");
    EXPECT_FALSE(windows_config.empty());
    EXPECT_EQ(windows_config, linux_config);
}

// The zip's second program starts, shows its window and ends on a close
// request (its saving is checked by wine.ScalerSavesPng).
TEST_F(WineE2eTest, ScalerStartsAndCloses) {
    e2e::UiDriver driver;
    auto scaler = start_windows("meterlock-scaler.exe", {}, "scaler.log");
    const auto window = driver.wait_for_window(SCALER_WINDOW_TITLE, WINE_START_TIMEOUT_MS);
    ASSERT_TRUE(window.has_value()) << test_support::read_text(log("scaler.log"));
    driver.request_close(*window);
    EXPECT_EQ(scaler->wait_for(EXIT_TIMEOUT_MS), 0) << test_support::read_text(log("scaler.log"));
}

}  // namespace
