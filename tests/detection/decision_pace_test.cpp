#include "detection/frame/decision_pace.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace detection {
namespace {

// Decisions of `decision_ms` each, one every `every_s` for `for_s` seconds:
// the warning, if any came.
std::optional<std::string> feed(DecisionPace& pace, double decision_ms, double every_s,
                                double for_s) {
    std::optional<std::string> warning;
    for (double now_s = 0.0; now_s <= for_s; now_s += every_s) {
        if (auto said = pace.observe(decision_ms, now_s, 3)) {
            EXPECT_FALSE(warning) << "said twice";
            warning = said;
        }
    }
    return warning;
}

TEST(DecisionPace, WarnsOnceWhenTheWorkersCannotDecideTwentyFramesASecond) {
    struct PaceCase {
        const char* name;
        int workers;
        double decision_ms;
        double every_s;  // how often a decision ends
        bool warned;
    };
    const PaceCase cases[] = {
        {"one worker at 100 ms: 10 a second", 1, 100.0, 0.1, true},
        {"one worker at 40 ms: 25 a second", 1, 40.0, 0.04, false},
        {"four workers at 100 ms: 40 a second", 4, 100.0, 0.025, false},
        {"two workers at 300 ms: under 7 a second", 2, 300.0, 0.15, true},
        // A picture that rarely changes: the workers idle most of the time,
        // whatever one decision costs.
        {"slow decisions of a rarely changing picture", 1, 100.0, 0.5, false},
        {"one worker at 500 ms, always busy", 1, 500.0, 0.5, true},
    };
    for (const PaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        DecisionPace pace;
        pace.set_workers(c.workers);
        const auto warning = feed(pace, c.decision_ms, c.every_s, 3 * DECISION_PACE_WINDOW_S);
        ASSERT_EQ(warning.has_value(), c.warned);
        if (warning) {
            EXPECT_NE(warning->find("识别跟不上画面"), std::string::npos) << *warning;
            EXPECT_NE(warning->find("3 个模板"), std::string::npos) << *warning;
        }
    }
}

}  // namespace
}  // namespace detection
