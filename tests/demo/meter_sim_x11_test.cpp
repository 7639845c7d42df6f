// meter-sim on the test run's X server, with the miniature reactor in this
// process grabbing the screen and tapping W (and letting go of D) through the
// platform layer: every appearance must be reported as hit, no W may come
// before the first one, and a held D must be released and pressed again.
// Latencies are printed, not asserted.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "reactor/mini_reactor.h"
#include "reactor/reactor_profile.h"
#include "support/child_process.h"
#include "support/scratch_directory.h"

// Last: Xlib and XInput define macros (None, Status, APPEARANCES) that clash with
// names in gtest and OpenCV.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

constexpr int RUN_TIMEOUT_MS = 60000;
constexpr int APPEARANCES = 4;
// Long enough that a grab every 10 ms sees it even on a busy machine.
constexpr int HOLD_MS = 150;
constexpr const char* START_DELAY_MS = "500";
// A full-resolution match costs tens of milliseconds, several times that on
// a busy machine; the picture stays long enough for a few of them.
constexpr int FULL_RESOLUTION_APPEARANCES = 3;
constexpr const char* FULL_RESOLUTION_HOLD_MS = "600";
constexpr const char* FULL_RESOLUTION_INTERVAL_MS = "1000";
// Longer than the picture stays, shorter than the interval: one tap each.
constexpr int FULL_RESOLUTION_COOLDOWN_MS = 900;
constexpr const char* REPRESS_MS = "100";
// Longer than the rest of the run after the appearance.
constexpr int SWALLOW_MS = 5000;
constexpr int KEYMAP_BYTES = 32;
constexpr int BITS_PER_BYTE = 8;

using Fields = std::map<std::string, std::string>;

// "a=1 b=x" -> {a: 1, b: x}
Fields fields_of(const std::string& line) {
    Fields fields;
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
        const auto equals = word.find('=');
        if (equals != std::string::npos) fields[word.substr(0, equals)] = word.substr(equals + 1);
    }
    return fields;
}

std::vector<Fields> lines_starting(const std::string& output, const std::string& prefix) {
    std::vector<Fields> lines;
    std::istringstream stream(output);
    std::string line;
    while (std::getline(stream, line)) {
        if (line.rfind(prefix, 0) == 0) lines.push_back(fields_of(line));
    }
    return lines;
}

// Lets go of a key the simulator may have left down, and tells whether it was.
class KeyboardCheck {
  public:
    KeyboardCheck() : display_(XOpenDisplay(nullptr)) {}
    ~KeyboardCheck() {
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    KeyboardCheck(const KeyboardCheck&) = delete;
    KeyboardCheck& operator=(const KeyboardCheck&) = delete;
    KeyboardCheck(KeyboardCheck&&) = delete;
    KeyboardCheck& operator=(KeyboardCheck&&) = delete;

    bool is_down(KeySym keysym) {
        std::array<char, KEYMAP_BYTES> keys{};
        XQueryKeymap(display_, keys.data());
        const KeyCode code = XKeysymToKeycode(display_, keysym);
        return ((keys[code / BITS_PER_BYTE] >> (code % BITS_PER_BYTE)) & 1) != 0;
    }
    void release(KeySym keysym) {
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, keysym), False, CurrentTime);
        XSync(display_, False);
    }
    bool connected() const { return display_ != nullptr; }

  private:
    Display* display_;
};

class MeterSimX11 : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(keyboard_.connected()) << "no X display";
        std::filesystem::copy_file(std::filesystem::path(DEMO_SOURCE_DIR) / "last_config.json",
                                   folder_.path() / "last_config.json");
        test_support::ChildProcess writer(
            METER_SIM_PATH, {"--write-template", (folder_.path() / "model" / "1k.png").string()});
        ASSERT_EQ(writer.wait_for(RUN_TIMEOUT_MS), 0);
    }

    void TearDown() override {
        if (keyboard_.is_down(XK_d)) keyboard_.release(XK_d);
        if (keyboard_.is_down(XK_w)) keyboard_.release(XK_w);
    }

    // Runs meter-sim with `args` while the reactor reacts; the simulator's output.
    std::string run_with_reactor(meter_reactor::ReactorOptions options,
                                 const std::vector<std::string>& args,
                                 meter_reactor::ReactorStats& stats) {
        meter_reactor::MiniReactor reactor(std::move(options));
        std::atomic<bool> stop{false};
        std::thread reacting([&] { reactor.run(stop); });
        std::optional<int> status;
        std::string output;
        {
            test_support::ChildProcess sim(METER_SIM_PATH, args);
            status = sim.wait_for(RUN_TIMEOUT_MS);
            output = sim.output();
        }
        stop.store(true);
        reacting.join();
        stats = reactor.stats();
        std::printf("%s", output.c_str());
        std::printf("reactor: frames=%ld matches=%d best_score=%.4f\n", stats.frames, stats.matches,
                    stats.best_score);
        EXPECT_EQ(status, 0);
        return output;
    }

    test_support::ScratchDirectory folder_{"meter_sim"};
    KeyboardCheck keyboard_;
};

TEST_F(MeterSimX11, ReportsTheBackKeyAfterEveryAppearance) {
    auto options = meter_reactor::read_profile(folder_.path());
    // Full resolution: the template must match the picture on the screen exactly.
    options.match_level = 0;
    options.cooldown_ms = FULL_RESOLUTION_COOLDOWN_MS;
    meter_reactor::ReactorStats stats;
    const std::string output =
        run_with_reactor(options,
                         {"--count", std::to_string(FULL_RESOLUTION_APPEARANCES), "--hold-ms",
                          FULL_RESOLUTION_HOLD_MS, "--interval-ms", FULL_RESOLUTION_INTERVAL_MS,
                          "--start-delay-ms", START_DELAY_MS},
                         stats);

    const auto appearances = lines_starting(output, "appearance=");
    ASSERT_EQ(appearances.size(), static_cast<std::size_t>(FULL_RESOLUTION_APPEARANCES)) << output;
    for (const Fields& line : appearances) {
        EXPECT_EQ(line.at("hit"), "1") << "appearance " << line.at("appearance");
        EXPECT_EQ(line.at("back_presses"), "1") << "appearance " << line.at("appearance");
        EXPECT_GE(std::stod(line.at("latency_ms")), 0.0);
    }
    const auto early = lines_starting(output, "early_back_presses=");
    ASSERT_EQ(early.size(), 1u);
    EXPECT_EQ(early[0].at("early_back_presses"), "0");
    const auto summary = lines_starting(output, "appearances=");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(summary[0].at("appearances"), std::to_string(FULL_RESOLUTION_APPEARANCES));
    EXPECT_EQ(summary[0].at("hits"), std::to_string(FULL_RESOLUTION_APPEARANCES));
    EXPECT_NE(summary[0].at("p50_ms"), "nan");
    EXPECT_EQ(stats.matches, FULL_RESOLUTION_APPEARANCES);
    EXPECT_GE(stats.best_score, 0.9999);
    EXPECT_FALSE(keyboard_.is_down(XK_w));
}

TEST_F(MeterSimX11, HeldKeyIsReleasedAfterEachAppearanceAndPressedAgain) {
    auto options = meter_reactor::read_profile(folder_.path());
    options.release_key = 'd';
    meter_reactor::ReactorStats stats;
    const std::string output = run_with_reactor(
        options,
        {"--count", std::to_string(APPEARANCES), "--hold-ms", std::to_string(HOLD_MS),
         "--start-delay-ms", START_DELAY_MS, "--hold-key", "d", "--repress-ms", REPRESS_MS},
        stats);

    const auto appearances = lines_starting(output, "appearance=");
    ASSERT_EQ(appearances.size(), static_cast<std::size_t>(APPEARANCES)) << output;
    for (const Fields& line : appearances) {
        EXPECT_EQ(line.at("hit"), "1") << "appearance " << line.at("appearance");
        EXPECT_NE(line.at("d_release_ms"), "-") << "appearance " << line.at("appearance");
    }
    const auto hold = lines_starting(output, "hold_key=");
    ASSERT_EQ(hold.size(), 1u);
    EXPECT_EQ(hold[0].at("releases"), std::to_string(APPEARANCES));
    // The miniature swallows nothing: every re-press reaches the window.
    EXPECT_EQ(hold[0].at("represses"), std::to_string(APPEARANCES));
    EXPECT_EQ(hold[0].at("represses_swallowed"), "0");
    // The simulator lets go of the key when it ends.
    EXPECT_FALSE(keyboard_.is_down(XK_d));
}

TEST_F(MeterSimX11, PressAgainDuringTheSwallowIsReportedSwallowed) {
    // One appearance: the reactor lets go of D and grabs it for the rest of the
    // run, so the finger's next press goes to the grab, not to the window.
    auto options = meter_reactor::read_profile(folder_.path());
    options.release_key = 'd';
    options.swallow_ms = SWALLOW_MS;
    meter_reactor::ReactorStats stats;
    const std::string output =
        run_with_reactor(options,
                         {"--count", "1", "--hold-ms", std::to_string(HOLD_MS), "--start-delay-ms",
                          START_DELAY_MS, "--hold-key", "d", "--repress-ms", REPRESS_MS},
                         stats);

    const auto appearances = lines_starting(output, "appearance=");
    ASSERT_EQ(appearances.size(), 1u) << output;
    EXPECT_EQ(appearances[0].at("hit"), "1");
    EXPECT_NE(appearances[0].at("d_release_ms"), "-");
    const auto hold = lines_starting(output, "hold_key=");
    ASSERT_EQ(hold.size(), 1u);
    EXPECT_EQ(hold[0].at("releases"), "1");
    EXPECT_GE(std::stoi(hold[0].at("represses")), 1);
    EXPECT_EQ(hold[0].at("represses_seen"), "0");
}

}  // namespace
