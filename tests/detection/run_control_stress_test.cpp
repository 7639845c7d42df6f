// Many detection runs started and stopped at random moments, with presses
// while stopping and run control destroyed in the middle of runs: every thread
// ends, nothing is left running and the button always comes back.
#include <chrono>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "detection/run/run_control.h"
#include "support/engine_harness.h"
#include "support/wait.h"

namespace detection {
namespace {

using test_support::wait_until;
using testing::EngineHarness;

constexpr int CYCLES = 200;
constexpr int MAX_PAUSE_MS = 15;

TEST(RunControlStress, RandomStartsStopsAndClosesLeaveNothingRunning) {
    EngineHarness h;
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> pause_ms(0, MAX_PAUSE_MS);
    std::uniform_int_distribution<int> action(0, 9);
    auto control = std::make_unique<RunControl>(h.services(h.system_clock));
    int closes = 0;
    for (int cycle = 0; cycle < CYCLES; ++cycle) {
        control->toggle_matching();  // start
        std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms(random)));
        switch (action(random)) {
            case 0:  // the window closes in the middle of a run
                control->shutdown();
                EXPECT_EQ(control->live_thread_count(), 0) << cycle;
                control = std::make_unique<RunControl>(h.services(h.system_clock));
                ++closes;
                continue;
            case 1:  // a second press while stopping does nothing
                control->toggle_matching();
                control->toggle_matching();
                break;
            default:
                control->toggle_matching();
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms(random)));
        // The clean-up runs once the run's threads have ended (or at once,
        // when they are quick): the GUI thread's timers fire here.
        ASSERT_TRUE(wait_until([&] { return control->live_thread_count() == 0; })) << cycle;
        h.scheduler.run_until_idle();
        ASSERT_EQ(control->phase(), RunPhase::Idle) << cycle;
        ASSERT_EQ(h.view.button_text(), "开启识别") << cycle;
    }
    control->shutdown();
    EXPECT_EQ(control->live_thread_count(), 0);
    EXPECT_GT(closes, 0);
}

}  // namespace
}  // namespace detection
