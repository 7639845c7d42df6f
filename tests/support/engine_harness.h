#pragma once

#include <memory>
#include <thread>

#include <opencv2/core.hpp>

#include "common/console.h"
#include "detection/clock.h"
#include "detection/detection_state.h"
#include "detection/engine_context.h"
#include "detection/run/run_context.h"
#include "support/manual_clock.h"
#include "support/manual_scheduler.h"
#include "support/recording_console.h"
#include "support/recording_keys.h"
#include "support/recording_view.h"
#include "support/test_screen.h"

namespace detection::testing {

// Random BGR noise; different seeds give pictures that match each other badly.
inline cv::Mat noise_image(int width, int height, int seed) {
    cv::Mat image(height, width, CV_8UC3);
    cv::RNG rng(static_cast<std::uint64_t>(seed));
    rng.fill(image, cv::RNG::UNIFORM, 0, 256);
    return image;
}

// The screen picture of most tests: 120x90 of noise whose 16x12 patch at
// (30, 20) is the template.
inline constexpr int REGION_WIDTH = 120;
inline constexpr int REGION_HEIGHT = 90;
inline const cv::Rect TEMPLATE_RECT(30, 20, 16, 12);
inline cv::Mat scene() {
    return noise_image(REGION_WIDTH, REGION_HEIGHT, 7);
}
inline std::shared_ptr<const cv::Mat> scene_template() {
    return std::make_shared<const cv::Mat>(scene()(TEMPLATE_RECT).clone());
}

// Everything the engine talks to, as fakes, with a valid state: template path
// and image set, region (100, 200, 120x90), two workers.
struct EngineHarness {
    EngineHarness() {
        state.set_template_path("model/1k.png");
        state.set_template(scene_template());
        edit_settings(state, [&](settings::SettingsState& s) {
            s.region = {"100", "200", "120", "90"};
        });
        edit_settings(state, [&](settings::SettingsState& s) { s.thread_count = "2"; });
        screen.set_painter([](int, const Grab&) { return scene(); });
    }

    EngineServices services(Clock& clock) {
        return {state, view, scheduler, keys, console, clock, screen.factory()};
    }

    DetectionState state;
    RecordingView view;
    ManualScheduler scheduler;
    RecordingKeys keys;
    test_support::RecordingConsole console;
    TestScreen screen;
    SystemClock system_clock;
    ManualClock manual_clock;
};

// One thread body of a run, on a thread of its own; stops and joins on scope
// exit.
class RunThread {
  public:
    template <typename Body>
    RunThread(EngineContext& engine, std::shared_ptr<RunContext> run, Body body)
        : run_(std::move(run)), thread_([&engine, run = run_, body] { body(engine, *run); }) {}
    RunThread(const RunThread&) = delete;
    RunThread& operator=(const RunThread&) = delete;
    RunThread(RunThread&&) = delete;
    RunThread& operator=(RunThread&&) = delete;
    ~RunThread() { stop_and_join(); }

    void stop_and_join() {
        run_->stop();
        if (thread_.joinable()) thread_.join();
    }

  private:
    std::shared_ptr<RunContext> run_;
    std::thread thread_;
};

inline bool contains_line(const test_support::RecordingConsole& console, const std::string& line) {
    for (const std::string& l : console.lines()) {
        if (l == line) return true;
    }
    return false;
}

inline int count_lines_starting(const test_support::RecordingConsole& console,
                                const std::string& prefix) {
    int n = 0;
    for (const std::string& l : console.lines()) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

}  // namespace detection::testing
