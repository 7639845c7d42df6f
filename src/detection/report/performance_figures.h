#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "detection/frame/frame_counts.h"
#include "detection/pipeline_records.h"
#include "detection/report/figure_ring.h"

namespace detection {

// Figures are summarized over the last minute.
inline constexpr double FIGURE_WINDOW_S = 60.0;
// The frame rate is the rate of the grabs of the last two seconds.
inline constexpr double FRAME_RATE_WINDOW_S = 2.0;

// What the performance window shows of the engine, summarized at one moment.
struct PerformanceSnapshot {
    // "截图方式: ..." of the latest run (GrabTrigger::description); empty
    // before the first run.
    std::string grab_method;
    double frames_per_s = 0.0;
    // Frames decided by the matcher and frames skipped as the same picture,
    // over the last minute (or the part of it that the rings still hold).
    std::size_t matched_frames = 0;
    std::size_t repeated_frames = 0;
    FigureSummary grab_ms;            // grabbed_s - grab_start_s
    FigureSummary decision_ms;        // decided_s - taken_s, frames the matcher decided
    FigureSummary picture_to_key_ms;  // key_down_s - grab_start_s, reactions
    long hook_reinstalls = 0;         // since the program started
    long still_warnings = 0;          // still-picture warnings raised since the program started
    bool still_warning_shown = false;
};

// The engine's running figures for the performance window: grab, decision and
// reaction times, frames repeated, hook reinstalls and still-picture warnings.
// Owned by the engine context (lives as long as the control window, no run
// resets it). The capture thread, the matching workers and the reacting thread
// record without a lock and never wait (FigureRing); only the grab method, a
// text written once per run, is under a lock that the reader holds for a copy.
// The GUI thread takes snapshots and does every sort on its own copy.
class PerformanceFigures {
  public:
    // A minute of frames at 270 grabs a second; reactions are seconds apart.
    static constexpr std::size_t FRAME_RING_SIZE = 16384;
    static constexpr std::size_t REACTION_RING_SIZE = 256;

    // `origin_s`: Clock seconds at which the time line of the figures begins.
    explicit PerformanceFigures(double origin_s);
    ~PerformanceFigures();
    PerformanceFigures(const PerformanceFigures&) = delete;
    PerformanceFigures& operator=(const PerformanceFigures&) = delete;

    // The grabbing thread, once per grab (grab_start_s and grabbed_s set).
    void record_grab(const StageTimes& stages) noexcept;
    // A worker, once per frame it took: matched (taken_s and decided_s set) or
    // repeated (its decision reused).
    void record_decision(FrameKind kind, const StageTimes& stages) noexcept;
    // The reacting thread, once the back key's key-down went out.
    void record_reaction(const StageTimes& stages) noexcept;
    // The key hook facility's thread, when the hook was installed again.
    void record_hook_reinstall() noexcept;
    // The grabbing thread, when the still-picture warning is raised or cleared.
    enum class StillWarning { Raised, Cleared };
    void record_still_warning(StillWarning change) noexcept;
    // At the start of each run.
    void set_grab_method(std::string description);

    // GUI thread (any one reader at a time): the figures at `now_s` (Clock seconds).
    PerformanceSnapshot snapshot(double now_s) const;

    // Clock seconds on the collector's time line: milliseconds since its origin.
    std::uint32_t time_ms(double clock_s) const noexcept;

  private:
    struct Rings;

    double origin_s_;
    std::unique_ptr<Rings> rings_;  // on the heap: half a megabyte
    std::atomic<long> hook_reinstalls_{0};
    std::atomic<long> still_warnings_{0};
    std::atomic<bool> still_warning_shown_{false};
    mutable std::mutex method_mutex_;
    std::string grab_method_;
};

// Clock seconds to milliseconds since `origin_s` on a 32-bit time line;
// earlier times count as the origin.
std::uint32_t figure_time_ms(double origin_s, double clock_s) noexcept;

}  // namespace detection
