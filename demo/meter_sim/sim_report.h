#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace meter_sim {

using Clock = std::chrono::steady_clock;

enum class KeyAction { Press, Release };

// One key event as the simulator's window received it, stamped on arrival.
struct ReceivedKey {
    Clock::time_point at;
    KeyAction action = KeyAction::Press;
    std::string key;  // lower-case key name: "w", "d", ...
};

// One showing of the release picture: from the moment it was on the server
// (after XSync) to the moment the meter was back.
struct Appearance {
    Clock::time_point shown_at;
    Clock::time_point hidden_at;
};

// Everything the simulator recorded in one run.
struct RunRecord {
    std::vector<Appearance> appearances;
    std::vector<ReceivedKey> keys;
    std::vector<Clock::time_point> represses_sent;  // hold-key presses the simulator sent
    std::string back_key = "w";
    std::optional<std::string> hold_key;
    Clock::time_point ended_at;
};

struct AppearanceResult {
    int number = 0;  // from 1
    double shown_ms = 0.0;
    int back_presses = 0;
    std::optional<double> latency_ms;       // first back-key press of the appearance
    std::optional<double> hold_release_ms;  // first hold-key release of the appearance
    int represses_sent = 0;
    int represses_seen = 0;
};

struct RunReport {
    std::vector<AppearanceResult> appearances;
    int early_back_presses = 0;  // before the first appearance
    int hits = 0;
    std::optional<double> p50_ms;
    std::optional<double> p90_ms;
    std::optional<double> p99_ms;
    int hold_releases = 0;
    int represses_sent = 0;
    int represses_seen = 0;
};

// Attributes every key event to an appearance. An appearance owns the events
// from the moment it was shown until the next one was shown (the last one
// until the end of the run), so a back-key press that arrives after the picture
// is gone still counts, with its full latency. Auto-repeat presses (a press of
// a key already down) are ignored.
RunReport evaluate_run(const RunRecord& record);

// Nearest-rank percentile (fraction in (0, 1]); nothing for no values.
std::optional<double> percentile(std::vector<double> values, double fraction);

// "appearance=3 shown_ms=20.31 hit=1 latency_ms=12.40 back_presses=1", with
// " d_release_ms=13.10 d_represses=1 d_represses_seen=0" when a key is held.
std::string format_appearance_line(const AppearanceResult& result,
                                   const std::optional<std::string>& hold_key);

// "hold_key=d releases=R represses=P represses_seen=S represses_swallowed=W"
std::string format_hold_line(const RunReport& report, const std::string& hold_key);

// "early_back_presses=K"
std::string format_early_line(const RunReport& report);

// "appearances=N hits=H p50_ms=X p90_ms=Y p99_ms=Z" ("nan" without hits).
std::string format_summary_line(const RunReport& report);

}  // namespace meter_sim
