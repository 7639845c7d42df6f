/*
 * Turns the recorded timestamps of a run into per-appearance results, run totals and the text
 * lines that report them. evaluate_run makes one result per appearance, files key events and sent
 * re-presses under the appearance that owner_of finds, then derives the totals and percentiles
 * from those results. The format functions only read what evaluate_run has filled in. Nothing is
 * kept between calls, but the appearances must be in order of shown_at and the keys in order of
 * arrival.
 */
#include "meter_sim/sim_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace meter_sim {
namespace {

constexpr double P50 = 0.50;
constexpr double P90 = 0.90;
constexpr double P99 = 0.99;

double elapsed_ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

std::string fixed2(double value) {
    // snprintf cuts and terminates at the buffer's size, so a huge value loses digits instead of
    // overrunning it. 12.4 gives "12.40".
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string fixed2_or(const std::optional<double>& value, const char* missing) {
    return value ? fixed2(*value) : missing;
}

// Index of the appearance that owns an instant; -1 before the first one.
int owner_of(const std::vector<Appearance>& appearances, Clock::time_point at) {
    // The binary search needs ascending shown_at. With appearances shown at 1000 and 1700 ms, an
    // instant of 1690 finds index 1 and yields 0; exactly 1700 finds the end (2) and yields 1, so
    // the new appearance owns its own first instant; 900 finds 0 and yields -1.
    const auto after = std::upper_bound(
        appearances.begin(), appearances.end(), at,
        [](Clock::time_point t, const Appearance& appearance) { return t < appearance.shown_at; });
    return static_cast<int>(after - appearances.begin()) - 1;
}

}  // namespace

// Taken by value because it sorts its own copy. For five values, fraction 0.50 gives ceil(2.5) =
// 3, the third smallest, and 0.90 gives ceil(4.5) = 5, the largest. Nothing is interpolated, so
// the result is a value that was really measured; with fewer than 100 values the 0.99 percentile
// is simply the largest.
std::optional<double> percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return std::nullopt;
    std::sort(values.begin(), values.end());
    const auto rank =
        static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size())));
    // Ranks count from 1. The clamp keeps a fraction of 0 from indexing before the first element
    // and a fraction above 1 from running past the last.
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

RunReport evaluate_run(const RunRecord& record) {
    RunReport report;
    const auto& appearances = record.appearances;
    // One result per appearance, in the same order, so that an index from owner_of is valid in
    // both vectors.
    for (std::size_t i = 0; i < appearances.size(); ++i) {
        AppearanceResult result;
        result.number = static_cast<int>(i) + 1;
        result.shown_ms = elapsed_ms(appearances[i].shown_at, appearances[i].hidden_at);
        report.appearances.push_back(result);
    }

    // Keys currently down. It is updated before the owner is looked up, so a key pressed ahead of
    // the first appearance is still known as down later and its repeats are dropped.
    std::set<std::string> down;
    for (const ReceivedKey& key : record.keys) {
        if (key.action == KeyAction::Release) {
            down.erase(key.key);
        } else if (!down.insert(key.key).second) {
            continue;  // auto-repeat
        }
        const int owner = owner_of(appearances, key.at);
        const bool is_back_press = key.key == record.back_key && key.action == KeyAction::Press;
        // Without an owner there is no result to index. Of these early events only back-key
        // presses leave a trace.
        if (owner < 0) {
            if (is_back_press) ++report.early_back_presses;
            continue;
        }
        AppearanceResult& result = report.appearances[static_cast<std::size_t>(owner)];
        const double since_shown_ms =
            elapsed_ms(appearances[static_cast<std::size_t>(owner)].shown_at, key.at);
        if (is_back_press) {
            // The post-increment lets only the first press set the latency: shown at 1000 ms and
            // pressed at 1012.4 gives 12.4, and a second press at 1030 raises just the count.
            if (result.back_presses++ == 0) result.latency_ms = since_shown_ms;
        }
        if (record.hold_key && key.key == *record.hold_key) {
            if (key.action == KeyAction::Release && !result.hold_release_ms) {
                result.hold_release_ms = since_shown_ms;
            }
            // A hold-key press before the first appearance has already been skipped above, so
            // whatever arrives here counts as a re-press.
            if (key.action == KeyAction::Press) ++result.represses_seen;
        }
    }
    // Filed by the time of sending, whereas seen re-presses are filed by arrival. One sent just
    // before a new appearance and received after it shows up in two different results.
    for (const Clock::time_point sent : record.represses_sent) {
        const int owner = owner_of(appearances, sent);
        if (owner >= 0) ++report.appearances[static_cast<std::size_t>(owner)].represses_sent;
    }

    std::vector<double> latencies_ms;
    for (const AppearanceResult& result : report.appearances) {
        if (result.latency_ms) latencies_ms.push_back(*result.latency_ms);
        if (result.hold_release_ms) ++report.hold_releases;
        report.represses_sent += result.represses_sent;
        report.represses_seen += result.represses_seen;
    }
    // Hits are appearances with at least one back-key press, not the number of presses.
    report.hits = static_cast<int>(latencies_ms.size());
    report.p50_ms = percentile(latencies_ms, P50);
    report.p90_ms = percentile(latencies_ms, P90);
    report.p99_ms = percentile(latencies_ms, P99);
    return report;
}

std::string format_appearance_line(const AppearanceResult& result,
                                   const std::optional<std::string>& hold_key) {
    std::string line = "appearance=" + std::to_string(result.number) +
                       " shown_ms=" + fixed2(result.shown_ms) +
                       " hit=" + (result.latency_ms ? "1" : "0") +
                       " latency_ms=" + fixed2_or(result.latency_ms, "-") +
                       " back_presses=" + std::to_string(result.back_presses);
    if (hold_key) {
        line += " " + *hold_key + "_release_ms=" + fixed2_or(result.hold_release_ms, "-") + " " +
                *hold_key + "_represses=" + std::to_string(result.represses_sent) + " " +
                *hold_key + "_represses_seen=" + std::to_string(result.represses_seen);
    }
    return line;
}

// Five sent and three seen give two swallowed. Seen can exceed sent, since hold-key presses from
// any source are counted as seen; the difference then stops at 0.
std::string format_hold_line(const RunReport& report, const std::string& hold_key) {
    return "hold_key=" + hold_key + " releases=" + std::to_string(report.hold_releases) +
           " represses=" + std::to_string(report.represses_sent) +
           " represses_seen=" + std::to_string(report.represses_seen) + " represses_swallowed=" +
           std::to_string(std::max(0, report.represses_sent - report.represses_seen));
}

std::string format_early_line(const RunReport& report) {
    return "early_back_presses=" + std::to_string(report.early_back_presses);
}

std::string format_summary_line(const RunReport& report) {
    return "appearances=" + std::to_string(report.appearances.size()) +
           " hits=" + std::to_string(report.hits) + " p50_ms=" + fixed2_or(report.p50_ms, "nan") +
           " p90_ms=" + fixed2_or(report.p90_ms, "nan") +
           " p99_ms=" + fixed2_or(report.p99_ms, "nan");
}

}  // namespace meter_sim
