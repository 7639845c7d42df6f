/*
 * Turns the timestamps of one reaction into millisecond spans and a single text line.
 * StageLog::write chains the steps: stage_durations, format_stage_line, then an append under the
 * lock. from_environment returns nullptr when no log is wanted, so its result must be tested
 * before use.
 */
#include "detection/react/stage_times.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "common/time_units.h"

namespace detection {

using common::MS_PER_S;

namespace {

constexpr const char* STAGE_LOG_VARIABLE = "METERLOCK_STAGE_LOG";

double span_ms(double from_s, double to_s) {
    return (to_s - from_s) * MS_PER_S;
}

}  // namespace

// Neighbouring spans share a stamp, so the first five add up to total_ms. The stamps up to
// key_down_s must be set: one left at 0 gives a huge negative span.
StageDurations stage_durations(const StageTimes& t) {
    StageDurations d;
    d.grab_ms = span_ms(t.grab_start_s, t.grabbed_s);
    d.queue_ms = span_ms(t.grabbed_s, t.taken_s);
    d.match_ms = span_ms(t.taken_s, t.decided_s);
    d.handover_ms = span_ms(t.decided_s, t.reaction_start_s);
    d.key_ms = span_ms(t.reaction_start_s, t.key_down_s);
    d.total_ms = span_ms(t.grab_start_s, t.key_down_s);
    // Without a recorded release this stays 0 instead of becoming a negative span.
    d.released_ms = t.keys_released_s > 0.0 ? span_ms(t.grab_start_s, t.keys_released_s) : 0.0;
    return d;
}

std::string format_stage_line(const StageDurations& d) {
    char line[224];
    std::snprintf(line, sizeof line,
                  "stages grab_ms=%.3f queue_ms=%.3f match_ms=%.3f handover_ms=%.3f key_ms=%.3f "
                  "total_ms=%.3f released_ms=%.3f",
                  d.grab_ms, d.queue_ms, d.match_ms, d.handover_ms, d.key_ms, d.total_ms,
                  d.released_ms);
    return line;
}

std::shared_ptr<StageLog> StageLog::from_environment() {
    const char* path = std::getenv(STAGE_LOG_VARIABLE);
    // A variable that is set but empty counts as not set.
    if (path == nullptr || *path == '\0') return nullptr;
    return std::make_shared<StageLog>(path);
}

void StageLog::write(const StageTimes& times) {
    const std::string line = format_stage_line(stage_durations(times));
    // The line is built before locking, so threads wait for each other only during the file
    // access.
    const std::lock_guard lock(mutex_);
    // Opened and closed per line, so the text is handed to the file before the lock is released.
    // If opening fails, the line is dropped without an exception.
    std::ofstream out(path_, std::ios::app);
    out << line << '\n';
}

}  // namespace detection
