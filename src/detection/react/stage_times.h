#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "detection/pipeline_records.h"

namespace detection {

// The stages of one reaction in milliseconds; they add up to total_ms, from
// the start of the grab to the key-down of the back key.
struct StageDurations {
    double grab_ms = 0.0;
    double queue_ms = 0.0;
    double match_ms = 0.0;
    double handover_ms = 0.0;
    double key_ms = 0.0;
    double total_ms = 0.0;
    // From the start of the grab to the reaction's last key-up (the held keys
    // released after the back key's hold): what the game sees as the reaction.
    double released_ms = 0.0;
};

StageDurations stage_durations(const StageTimes& times);

// "stages grab_ms=… queue_ms=… match_ms=… handover_ms=… key_ms=… total_ms=… released_ms=…"
std::string format_stage_line(const StageDurations& durations);

// Per-reaction stage lines for the end-to-end benchmark, appended to the file
// named by the environment variable METERLOCK_STAGE_LOG; nothing when it is not
// set. A measuring aid only: it changes nothing the user sees.
class StageLog {
  public:
    static std::shared_ptr<StageLog> from_environment();
    explicit StageLog(std::string path) : path_(std::move(path)) {}
    void write(const StageTimes& times);

  private:
    std::mutex mutex_;
    std::string path_;
};

}  // namespace detection
