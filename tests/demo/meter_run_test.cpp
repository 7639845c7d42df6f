// The run shared by meter-sim's X11 and Windows front ends, on a scripted
// screen: a finger that presses the back key whenever the release picture is
// shown, and the start-up both programs share.
#include <atomic>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "meter_sim/meter_run.h"
#include "meter_sim/sim_start.h"
#include "support/scratch_directory.h"

namespace meter_sim {
namespace {

// Presses and releases the back key right after every release picture; the
// first shown put is the whole window, then release and hide alternate.
class ScriptedScreen final : public SimScreen {
  public:
    explicit ScriptedScreen(std::string back_key) : back_key_(std::move(back_key)) {}

    void put(const cv::Mat& /*frame_bgr*/, const cv::Rect& /*area*/, Delivery delivery) override {
        // Puts with another delivery do not count, as they would shift the even and odd numbering
        // below.
        if (delivery != Delivery::Shown) return;
        ++shown_puts_;
        // Put 1 is the whole window, 2 a release picture, 3 its hiding, 4 the next release. Each
        // even put therefore arms one press, delivered at the next wait or drain.
        if (shown_puts_ % 2 == 0) press_pending_ = true;
    }
    bool is_key_down(const std::string& /*key_name*/) override { return false; }
    void send_key(const std::string& key_name, KeyMotion motion) override {
        sent_.push_back(key_name + (motion == KeyMotion::Down ? " down" : " up"));
    }
    ScreenState wait_for_input(Clock::time_point deadline, const cv::Mat& /*frame_bgr*/,
                               const KeySink& keys) override {
        // Sleeps out the full time when there is nothing to deliver, so the run's timing moves on;
        // an armed press is handed over without any delay.
        if (!press_pending_) std::this_thread::sleep_until(deadline);
        if (press_pending_) {
            keys(KeyMotion::Down, back_key_, Clock::now());
            keys(KeyMotion::Up, back_key_, Clock::now());
            // Cleared after the down and up pair, so one release picture gives exactly one press.
            press_pending_ = false;
        }
        return ScreenState::Open;
    }
    void drain_input(const cv::Mat& frame_bgr, const KeySink& keys) override {
        // A deadline of now means no real wait, yet an armed press is still delivered.
        wait_for_input(Clock::now(), frame_bgr, keys);
    }
    void write_report_lines(std::ostream& out) override { out << "front_end=scripted\n"; }

    const std::vector<std::string>& sent() const { return sent_; }

  private:
    std::string back_key_;
    int shown_puts_ = 0;
    bool press_pending_ = false;
    std::vector<std::string> sent_;
};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(MeterRun, ReportsEveryAppearanceAndTheFrontEndsLinesBeforeTheSummary) {
    SimOptions options;
    options.count = 2;
    // The picture stays only 5 ms, but the scripted press comes with the first wait after it, with
    // no reaction time to cover.
    options.hold_ms = 5;
    options.interval_ms = 30;
    options.start_delay_ms = 0;
    options.hold_key = "d";
    ScriptedScreen screen(options.back_key);
    // Stays false throughout, so the run has to end by itself after options.count appearances.
    const std::atomic<bool> stop{false};
    std::ostringstream out;

    run_meter(options, screen, stop, out);

    const auto lines = lines_of(out.str());
    // Two appearances, the hold key, the early presses, the front end's line and the summary make
    // six. It asserts because the lines are indexed below.
    ASSERT_EQ(lines.size(), 6U) << out.str();
    EXPECT_TRUE(lines[0].starts_with("appearance=1 ")) << lines[0];
    // The spaces on both sides make this match the whole field, not the end of a longer name or
    // the start of a longer value.
    EXPECT_NE(lines[0].find(" hit=1 "), std::string::npos) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("appearance=2 ")) << lines[1];
    EXPECT_NE(lines[1].find(" hit=1 "), std::string::npos) << lines[1];
    EXPECT_TRUE(lines[2].starts_with("hold_key=d ")) << lines[2];
    EXPECT_EQ(lines[3], "early_back_presses=0");
    EXPECT_EQ(lines[4], "front_end=scripted");
    // Stops at the name of the first latency figure, since the measured values differ from run to
    // run.
    EXPECT_TRUE(lines[5].starts_with("appearances=2 hits=2 p50_ms=")) << lines[5];
    // The hold key goes down once and up once for the whole run, not once per appearance.
    EXPECT_EQ(screen.sent(), (std::vector<std::string>{"d down", "d up"}));
}

TEST(SimStart, DecidesFromTheArguments) {
    // The two start texts are prefixes, and an empty one means that stream must stay empty. Cases
    // that do not run tell help (exit code 0) from a refusal (exit code 2).
    struct Case {
        std::vector<std::string> args;
        Scenes scenes;
        bool runs;
        int exit_code;
        const char* out_start;
        const char* err_start;
    };
    // The same arguments can turn out differently by scenes: "--scene court" runs where the court
    // is offered and ends with code 2 under DemoOnly.
    const Case cases[] = {
        {{}, Scenes::DemoOnly, true, 0, "", ""},
        {{"--count", "3"}, Scenes::DemoAndCourt, true, 0, "", ""},
        {{"--help"}, Scenes::DemoOnly, false, 0, "usage: meter-sim", ""},
        {{"--bogus"},
         Scenes::DemoAndCourt,
         false,
         2,
         "",
         "meter-sim: unknown option '--bogus'\nusage:"},
        {{"--scene", "court"}, Scenes::DemoAndCourt, true, 0, "", ""},
        {{"--scene", "court"},
         Scenes::DemoOnly,
         false,
         2,
         "",
         "meter-sim: the Windows simulator draws the demo scene only\n"},
        {{"--scene", "court", "--no-meter"},
         Scenes::DemoOnly,
         false,
         2,
         "",
         "meter-sim: the Windows simulator draws the demo scene only\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        std::ostringstream err;
        const StartDecision decision = decide_start(c.args, c.scenes, out, err);
        const std::string name = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(decision.run.has_value(), c.runs) << name;
        EXPECT_EQ(decision.exit_code, c.exit_code) << name;
        EXPECT_TRUE(out.str().starts_with(c.out_start)) << name << ": " << out.str();
        EXPECT_TRUE(err.str().starts_with(c.err_start)) << name << ": " << err.str();
        // Every string starts with "", so the prefix check above proves nothing for an empty
        // expectation; this one does.
        if (c.out_start[0] == '\0') {
            EXPECT_EQ(out.str(), "") << name;
        }
        if (c.err_start[0] == '\0') {
            EXPECT_EQ(err.str(), "") << name;
        }
    }
}

TEST(SimStart, WritesTheTemplateInsteadOfRunning) {
    const test_support::ScratchDirectory folder("meter_sim");
    const auto path = folder.path() / "model" / "1k.png";
    for (const Scenes scenes : {Scenes::DemoOnly, Scenes::DemoAndCourt}) {
        // Otherwise the file from the first pass would satisfy the existence check in the second.
        // On the first pass there is nothing to remove, which is not an error.
        std::filesystem::remove(path);
        std::ostringstream out;
        std::ostringstream err;
        const StartDecision decision =
            decide_start({"--write-template", path.string()}, scenes, out, err);
        // The template is written inside decide_start itself, so no run is handed back and the
        // exit code is final.
        EXPECT_FALSE(decision.run);
        EXPECT_EQ(decision.exit_code, 0);
        EXPECT_TRUE(std::filesystem::exists(path));
        EXPECT_EQ(err.str(), "");
    }
}

}  // namespace
}  // namespace meter_sim
