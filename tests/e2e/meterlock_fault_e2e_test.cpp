// The real meterlock under faults a user meets: a settings folder it may not
// write, and the window closed at any moment of a run while the meter shows
// and keys are being released and swallowed. Either way the program must end
// cleanly, and leave the X server as it found it: no key grabbed, none down.
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "meterlock_fixture.h"
#include "read_only_folder.h"
#include "support/child_process.h"
#include "ui_driver.h"
#include "x_key_state.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using e2e::CONTROL_WINDOW_TITLE;
using e2e::START_TIMEOUT_MS;

constexpr int EXIT_TIMEOUT_MS = 15000;
constexpr int STOP_TIMEOUT_MS = 5000;
constexpr int POLL_MS = 50;
// Long enough for the run's threads to start and capture a few frames.
constexpr std::chrono::milliseconds RUN_BEFORE_STOP{500};
// The demo profile's back key (slot w) and held action key (slot d).
constexpr KeySym BACK_KEY = XK_w;
constexpr KeySym ACTION_KEY = XK_d;

constexpr const char* SIM_WINDOW_TITLE = "meter-sim";
constexpr const char* STOP_CLEANUP_LINE = "[停止] 清理资源...";
constexpr const char* CLOSING_SAVE_FAILED = "保存最后配置时出错: ";
constexpr const char* MATCH_LINE = "匹配成功，按下背身键(";
constexpr const char* RELEASE_LINE = "检测到匹配，松开按键(";

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int count_of(const std::string& text, const std::string& needle) {
    int count = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
        ++count;
    }
    return count;
}

bool wait_for_text(const fs::path& log, const std::string& text, int timeout_ms) {
    const auto limit = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (test_support::read_text(log).find(text) == std::string::npos) {
        if (Clock::now() >= limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(POLL_MS));
    }
    return true;
}

using test_support::ReadOnlyFolder;

class MeterlockFaultE2eTest : public e2e::MeterlockFixture {};

// Root writes into read-only folders anyway, so meterlock runs with the rights
// of "nobody" (ChildRights::Unprivileged).
TEST_F(MeterlockFaultE2eTest, ReadOnlySettingsFolderCostsOnlyTheSave) {
    const fs::path config = work_ / "last_config.json";
    const std::string stored = test_support::read_text(config);
    const auto stored_time = fs::last_write_time(config);
    const ReadOnlyFolder read_only(work_);
    const fs::path log = log_file("meterlock.log");

    test_support::ChildProcess meterlock(METERLOCK_BIN, {}, work_, log,
                                         test_support::ChildRights::Unprivileged);
    e2e::UiDriver driver;
    const auto window = driver.wait_for_window(CONTROL_WINDOW_TITLE, START_TIMEOUT_MS);
    ASSERT_NE(meterlock.poll(), test_support::DROP_RIGHTS_FAILED)
        << "could not give up root's rights";
    ASSERT_TRUE(window.has_value()) << "exit " << meterlock.poll().value_or(-1) << "\n"
                                    << test_support::read_text(log);
    const auto start = driver.find_start_button(*window, START_TIMEOUT_MS);
    ASSERT_TRUE(start.has_value());

    // A run started and stopped by clicks: the stop's clean-up line shows both took effect.
    driver.click(*start);
    std::this_thread::sleep_for(RUN_BEFORE_STOP);
    driver.click(*start);
    EXPECT_TRUE(wait_for_text(log, STOP_CLEANUP_LINE, STOP_TIMEOUT_MS))
        << test_support::read_text(log);

    driver.request_close(*window);
    EXPECT_EQ(meterlock.wait_for(EXIT_TIMEOUT_MS), 0) << test_support::read_text(log);
    const std::string output = test_support::read_text(log);
    EXPECT_EQ(count_of(output, CLOSING_SAVE_FAILED), 1) << output;
    EXPECT_EQ(test_support::read_text(config), stored);
    EXPECT_EQ(fs::last_write_time(config), stored_time);
    const auto files_in = [](const fs::path& folder) {
        return std::distance(fs::directory_iterator(folder), fs::directory_iterator());
    };
    EXPECT_EQ(files_in(work_), files_in(DEMO_PROFILE_DIR)) << "the work folder gained a file";
}

// Each round starts a run against the simulator, which holds D and shows the
// release picture every 400 ms, then closes the window after a random delay:
// before the first frame, between matches, or in a back-key tap or a key block.
TEST_F(MeterlockFaultE2eTest, ClosedAtRandomMomentsOfARunEndsCleanly) {
    constexpr int ROUNDS = 8;
    constexpr int MAX_CLOSE_DELAY_MS = 1500;
    constexpr std::uint32_t SEED = 20261215;
    std::mt19937 random(SEED);
    std::uniform_int_distribution<int> close_delay_ms(0, MAX_CLOSE_DELAY_MS);

    int matches = 0;
    int releases = 0;
    int rounds_with_matches = 0;
    double slowest_exit_ms = 0;
    const auto started = Clock::now();
    for (int round = 0; round < ROUNDS; ++round) {
        const int delay_ms = close_delay_ms(random);
        SCOPED_TRACE("round " + std::to_string(round) + ", closed " + std::to_string(delay_ms) +
                     " ms after the start click, seed " + std::to_string(SEED));
        const fs::path log = log_file("meterlock_" + std::to_string(round) + ".log");
        const fs::path sim_log = log_file("sim_" + std::to_string(round) + ".log");

        test_support::ChildProcess meterlock(METERLOCK_BIN, {}, work_, log);
        e2e::UiDriver driver;
        const auto window = driver.wait_for_window(CONTROL_WINDOW_TITLE, START_TIMEOUT_MS);
        ASSERT_TRUE(window.has_value()) << test_support::read_text(log);
        const auto start = driver.find_start_button(*window, START_TIMEOUT_MS);
        ASSERT_TRUE(start.has_value());
        driver.click(*start);
        const auto clicked = Clock::now();
        test_support::ChildProcess sim(
            METER_SIM_BIN,
            {"--count", "0", "--start-delay-ms", "0", "--interval-ms", "400", "--hold-ms", "200",
             "--hold-key", "d", "--repress-ms", "150"},
            work_, sim_log);
        std::this_thread::sleep_until(clicked + std::chrono::milliseconds(delay_ms));

        const auto close_requested = Clock::now();
        driver.request_close(*window);
        ASSERT_EQ(meterlock.wait_for(EXIT_TIMEOUT_MS), 0) << test_support::read_text(log);
        slowest_exit_ms = std::max(slowest_exit_ms, ms_since(close_requested));
        // The next round must find its own window, not this one's.
        ASSERT_TRUE(driver.wait_for_window_gone(CONTROL_WINDOW_TITLE, EXIT_TIMEOUT_MS));

        // The program is gone: none of its grabs may remain, and no key may be
        // left down (the server itself lets go of the keys an XTest client
        // pressed when it disconnects, so this guards the server's state as the
        // next program sees it, not the back-key tap as such).
        EXPECT_FALSE(test_support::key_grabbed_elsewhere(driver.display(), BACK_KEY));
        EXPECT_FALSE(test_support::key_grabbed_elsewhere(driver.display(), ACTION_KEY));
        EXPECT_FALSE(test_support::key_down(driver.display(), BACK_KEY));
        // D is the simulator's finger; it lets go when it ends. Its window shows once
        // it handles Ctrl+C, which an early close can otherwise come before.
        ASSERT_TRUE(driver.wait_for_window(SIM_WINDOW_TITLE, START_TIMEOUT_MS).has_value());
        sim.interrupt();
        ASSERT_EQ(sim.wait_for(STOP_TIMEOUT_MS), 0) << test_support::read_text(sim_log);
        EXPECT_FALSE(test_support::key_down(driver.display(), ACTION_KEY));

        const std::string output = test_support::read_text(log);
        const int round_matches = count_of(output, MATCH_LINE);
        matches += round_matches;
        if (round_matches > 0) ++rounds_with_matches;
        releases += count_of(output, RELEASE_LINE);
    }
    // The rounds must have closed the program in the middle of key reactions,
    // not only before the first match.
    EXPECT_GT(matches, 0);
    std::printf(
        "[ figure ] %d closes at random moments (seed %u) in %.0f ms: %d rounds closed after "
        "a match, %d matches, %d key releases, slowest exit %.0f ms after the close request\n",
        ROUNDS, SEED, ms_since(started), rounds_with_matches, matches, releases, slowest_exit_ms);
}

}  // namespace
