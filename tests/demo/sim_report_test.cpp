/*
 * Checks how evaluate_run turns a recorded run into per-appearance results and totals, and how the
 * format functions print them. record_with builds the input by hand from fixed times in
 * milliseconds, so no window, keyboard or real clock is involved. The tests vary the key events
 * around the same three appearances and compare latencies, press counts, held-key releases and
 * re-presses; percentile is also tested directly on plain lists.
 */
#include "meter_sim/sim_report.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using meter_sim::Clock;
using meter_sim::KeyAction;
using meter_sim::RunRecord;

// Results come back as floating-point milliseconds after a trip through clock ticks, so they are
// compared within a nanosecond instead of exactly.
constexpr double TOLERANCE_MS = 1e-6;

// Counts from the clock's epoch, so results depend only on differences between the given times.
// The cast is explicit because fractional milliseconds such as 1712.5 must be converted to the
// clock's own tick.
Clock::time_point at_ms(double ms) {
    return Clock::time_point{} + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double, std::milli>(ms));
}

struct KeyAt {
    double at_ms;
    KeyAction action;
    const char* key;
};

// Appearances shown at 1000, 1700 and 2400 ms for 20 ms each; the run ends at 3100 ms.
RunRecord record_with(const std::vector<KeyAt>& keys, std::optional<std::string> hold_key = {},
                      const std::vector<double>& represses_ms = {}) {
    // Keys and re-presses are appended in the order given, without sorting; callers list them by
    // ascending time.
    RunRecord record;
    for (const double shown : {1000.0, 1700.0, 2400.0}) {
        record.appearances.push_back({at_ms(shown), at_ms(shown + 20)});
    }
    for (const KeyAt& key : keys) record.keys.push_back({at_ms(key.at_ms), key.action, key.key});
    for (const double sent : represses_ms) record.represses_sent.push_back(at_ms(sent));
    record.hold_key = std::move(hold_key);
    record.ended_at = at_ms(3100);
    return record;
}

// Both vectors need exactly three entries, one for each appearance from record_with, because the
// test indexes them together.
struct BackKeyCase {
    const char* name;
    std::vector<KeyAt> keys;
    std::vector<std::optional<double>> latencies_ms;  // per appearance
    std::vector<int> back_presses;
    int early;
};

// A press belongs to the latest appearance shown at or before it, even once the picture has gone:
// 1300 counts for the one shown at 1000, with latency 300. A press at exactly 1700 gives 0. Only a
// press that follows a release is new, so the one at 1400, with w still down since 1010, adds
// nothing.
TEST(SimReport, AttributesBackKeyPressesToAppearances) {
    const auto P = KeyAction::Press;
    const auto R = KeyAction::Release;
    const std::vector<BackKeyCase> cases = {
        {"none", {}, {std::nullopt, std::nullopt, std::nullopt}, {0, 0, 0}, 0},
        {"one per appearance",
         {{1005, P, "w"}, {1055, R, "w"}, {1712.5, P, "w"}, {1762, R, "w"}, {2401, P, "w"}},
         {5.0, 12.5, 1.0},
         {1, 1, 1},
         0},
        {"late press still belongs to the shown picture",
         {{1300, P, "w"}, {1350, R, "w"}},
         {300.0, std::nullopt, std::nullopt},
         {1, 0, 0},
         0},
        {"press before the first appearance is early",
         {{500, P, "w"}, {550, R, "w"}, {1700, P, "w"}},
         {std::nullopt, 0.0, std::nullopt},
         {0, 1, 0},
         1},
        {"second press counts but keeps the first latency",
         {{1010, P, "w"}, {1060, R, "w"}, {1500, P, "w"}, {1550, R, "w"}},
         {10.0, std::nullopt, std::nullopt},
         {2, 0, 0},
         0},
        {"auto-repeat and other keys are ignored",
         {{1010, P, "w"}, {1400, P, "w"}, {1450, R, "w"}, {1800, P, "a"}},
         {10.0, std::nullopt, std::nullopt},
         {1, 0, 0},
         0},
    };
    for (const BackKeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto report = meter_sim::evaluate_run(record_with(c.keys));
        // Stops here on a wrong size, since the loop below indexes three results.
        ASSERT_EQ(report.appearances.size(), 3u);
        EXPECT_EQ(report.early_back_presses, c.early);
        int hits = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            const auto& result = report.appearances[i];
            EXPECT_EQ(result.number, static_cast<int>(i) + 1);
            EXPECT_NEAR(result.shown_ms, 20.0, TOLERANCE_MS);
            EXPECT_EQ(result.back_presses, c.back_presses[i]) << "appearance " << i + 1;
            // Must be an ASSERT: the comparison below dereferences the expected latency whenever
            // the result has one.
            ASSERT_EQ(result.latency_ms.has_value(), c.latencies_ms[i].has_value())
                << "appearance " << i + 1;
            if (result.latency_ms) {
                EXPECT_NEAR(*result.latency_ms, *c.latencies_ms[i], TOLERANCE_MS);
                ++hits;
            }
        }
        EXPECT_EQ(report.hits, hits);
    }
}

// Releases are measured from the appearance before them: 1004 - 1000 = 4 and 1706 - 1700 = 6. The
// re-press sent at 1856 falls to the second appearance but has no matching key event, so sent is
// 2, seen is 1 and swallowed is 1. The initial press at 10 isn't counted as a re-press.
TEST(SimReport, HeldKeyReleasesAndRepressesPerAppearance) {
    const auto P = KeyAction::Press;
    const auto R = KeyAction::Release;
    // d held from the start; released after the first two appearances; the
    // re-press after the first reaches the window, the one after the second
    // does not (swallowed).
    const auto report = meter_sim::evaluate_run(record_with(
        {{10, P, "d"}, {1004, R, "d"}, {1154, P, "d"}, {1706, R, "d"}}, "d", {1154, 1856}));
    ASSERT_EQ(report.appearances.size(), 3u);
    // A missing release becomes -1, which fails the check without reading an empty optional.
    EXPECT_NEAR(report.appearances[0].hold_release_ms.value_or(-1), 4.0, TOLERANCE_MS);
    EXPECT_NEAR(report.appearances[1].hold_release_ms.value_or(-1), 6.0, TOLERANCE_MS);
    EXPECT_FALSE(report.appearances[2].hold_release_ms.has_value());
    EXPECT_EQ(report.appearances[0].represses_sent, 1);
    EXPECT_EQ(report.appearances[0].represses_seen, 1);
    EXPECT_EQ(report.appearances[1].represses_sent, 1);
    EXPECT_EQ(report.appearances[1].represses_seen, 0);
    EXPECT_EQ(report.hold_releases, 2);
    EXPECT_EQ(report.represses_sent, 2);
    EXPECT_EQ(report.represses_seen, 1);
    EXPECT_EQ(meter_sim::format_hold_line(report, "d"),
              "hold_key=d releases=2 represses=2 represses_seen=1 represses_swallowed=1");
    // The key's name becomes the prefix of the last three columns, and a missing latency prints as
    // a dash.
    EXPECT_EQ(meter_sim::format_appearance_line(report.appearances[1], std::string("d")),
              "appearance=2 shown_ms=20.00 hit=0 latency_ms=- back_presses=0 d_release_ms=6.00 "
              "d_represses=1 d_represses_seen=0");
}

// The result is the value at rank ceil(fraction * n) in sorted order: for four values, 0.5 gives
// rank 2 and 0.9 gives ceil(3.6) = 4. An empty list has no percentile.
TEST(SimReport, NearestRankPercentiles) {
    struct Case {
        std::vector<double> values;
        double fraction;
        std::optional<double> expected;
    };
    const std::vector<Case> cases = {
        {{}, 0.5, std::nullopt},
        {{7}, 0.99, 7},
        {{4, 1, 3, 2}, 0.5, 2},
        {{4, 1, 3, 2}, 0.9, 4},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0.9, 9},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0.99, 10},
    };
    for (const Case& c : cases) {
        // Exact equality works because the result is one of the input values, never an
        // interpolation.
        EXPECT_EQ(meter_sim::percentile(c.values, c.fraction), c.expected)
            << c.values.size() << " values, fraction " << c.fraction;
    }
}

TEST(SimReport, SummaryLines) {
    const auto P = KeyAction::Press;
    const auto R = KeyAction::Release;
    // The press at 300 is early; the others give latencies 4 and 12. With two values p50 takes
    // rank 1 and p90 rank ceil(1.8) = 2. The third appearance has no hit and stays out of the
    // percentiles.
    const auto report = meter_sim::evaluate_run(record_with(
        {{300, P, "w"}, {350, R, "w"}, {1004, P, "w"}, {1054, R, "w"}, {1712, P, "w"}}));
    EXPECT_EQ(meter_sim::format_summary_line(report),
              "appearances=3 hits=2 p50_ms=4.00 p90_ms=12.00 p99_ms=12.00");
    EXPECT_EQ(meter_sim::format_early_line(report), "early_back_presses=1");
    EXPECT_EQ(meter_sim::format_appearance_line(report.appearances[0], std::nullopt),
              "appearance=1 shown_ms=20.00 hit=1 latency_ms=4.00 back_presses=1");
    // Without presses the appearances are still counted, and the percentiles print as nan.
    EXPECT_EQ(meter_sim::format_summary_line(meter_sim::evaluate_run(record_with({}))),
              "appearances=3 hits=0 p50_ms=nan p90_ms=nan p99_ms=nan");
}

}  // namespace
