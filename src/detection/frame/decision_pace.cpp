/*
 * Adds up decision times over a window, works out the rate the workers could reach, and returns a
 * warning text once when that rate is too low. The workers share one window under the mutex, and
 * the atomic flag lets calls after the warning leave early.
 */
#include "detection/frame/decision_pace.h"

#include <cmath>
#include <utility>

#include "common/time_units.h"
#include "detection/engine_context.h"
#include "detection/pipeline_records.h"

namespace detection {

std::optional<std::string> DecisionPace::observe(double decision_ms, double now_s,
                                                 std::size_t templates) {
    // Said once per run: after that the frames pass without taking the lock.
    if (warned_.load(std::memory_order_relaxed)) return std::nullopt;
    const std::lock_guard lock(mutex_);
    // Another worker may have warned while this one waited for the lock; without this second look
    // the text could be returned twice.
    if (warned_.load(std::memory_order_relaxed)) return std::nullopt;
    if (window_start_s_ < 0.0) window_start_s_ = now_s;
    window_decision_ms_ += decision_ms;
    ++window_decisions_;
    if (now_s - window_start_s_ < DECISION_PACE_WINDOW_S) return std::nullopt;

    const double mean_ms = window_decision_ms_ / static_cast<double>(window_decisions_);
    // With 2 workers and 2400 ms of decisions in a 2 s window, the share is 2400 / 4000 = 0.6,
    // enough to be judged.
    const double busy_share =
        window_decision_ms_ / ((now_s - window_start_s_) * common::MS_PER_S * workers_);
    // Restarted before the verdict, so a window dismissed as idle leaves nothing behind in the
    // next.
    window_start_s_ = now_s;
    window_decision_ms_ = 0.0;
    window_decisions_ = 0;
    if (busy_share < MIN_BUSY_SHARE || mean_ms <= 0.0) return std::nullopt;
    // What the workers could decide if they never waited for a picture.
    const double per_s = workers_ * common::MS_PER_S / mean_ms;
    // At a mean of 150 ms, 2 workers reach 2 * 1000 / 150, about 13 a second, which warns.
    if (per_s >= MIN_DECISIONS_PER_S) return std::nullopt;
    warned_.store(true, std::memory_order_relaxed);
    return "识别跟不上画面：每帧比较要 " + std::to_string(std::lround(mean_ms)) + " ms（" +
           std::to_string(templates) + " 个模板），每秒只能比较约 " +
           std::to_string(std::lround(per_s)) +
           " 帧，出手的瞬间可能被漏掉。请减少模板、缩小检测区域，或增加匹配线程";
}

void watch_decision_pace(EngineContext& engine, DecisionPace& pace, const StageTimes& stages,
                         std::size_t templates) {
    const double decision_ms = (stages.decided_s - stages.taken_s) * common::MS_PER_S;
    if (auto warning = pace.observe(decision_ms, stages.decided_s, templates)) {
        // Printed first, because the next line moves the text away.
        engine.services.console.print_line(*warning);
        engine.services.view.show_run_failure(std::move(*warning));
    }
}

}  // namespace detection
