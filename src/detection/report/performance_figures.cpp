/*
 * Collects timing figures as they occur and condenses them into a snapshot on request. The
 * recording methods add timed values to lock-free rings or update relaxed atomics, while snapshot
 * copies the rings and does its filtering and sorting on the copies, so recording never waits for
 * a reader. The grab method is a string and has a mutex instead. Ring times count from origin_s_
 * and are compared as ages, which lets the 32-bit time line wrap.
 */
#include "detection/report/performance_figures.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "common/time_units.h"

namespace detection {

using common::MS_PER_S;

namespace {

std::uint32_t window_ms(double window_s) {
    return static_cast<std::uint32_t>(std::lround(window_s * MS_PER_S));
}

// Subtracted as double and narrowed afterwards: large clock readings held in a float would lose
// their milliseconds.
float duration_ms(double from_s, double to_s) {
    return static_cast<float>((to_s - from_s) * MS_PER_S);
}

// How long ago the oldest of the samples was taken (0 for none).
std::int64_t oldest_age_ms(const std::vector<FigureSample>& samples, std::uint32_t now_ms) {
    std::int64_t oldest = 0;
    for (const FigureSample& sample : samples) {
        // The signed cast gives a sample taken just after now_ms a small negative age instead of
        // one near 2^32, and the maximum with 0 then ignores it.
        oldest = std::max<std::int64_t>(oldest, static_cast<std::int32_t>(now_ms - sample.time_ms));
    }
    return oldest;
}

std::size_t count_within(const std::vector<FigureSample>& samples, std::uint32_t now_ms,
                         std::uint32_t window) {
    return static_cast<std::size_t>(
        std::count_if(samples.begin(), samples.end(),
                      [&](const FigureSample& s) { return within_window(s, now_ms, window); }));
}

// Grabs per second: the grabs of the last FRAME_RATE_WINDOW_S over the time
// that they span (no rate from fewer than two).
double frame_rate(const std::vector<FigureSample>& grabs, std::uint32_t now_ms) {
    const std::uint32_t window = window_ms(FRAME_RATE_WINDOW_S);
    std::size_t count = 0;
    // Starts at the largest age the window admits, so the first counted sample can only lower or
    // equal it.
    std::int64_t newest_age = window;
    std::int64_t oldest_age = 0;
    for (const FigureSample& sample : grabs) {
        if (!within_window(sample, now_ms, window)) continue;
        const std::int64_t age = static_cast<std::int32_t>(now_ms - sample.time_ms);
        newest_age = std::min(newest_age, age);
        oldest_age = std::max(oldest_age, age);
        ++count;
    }
    // Grabs that all fall in the same millisecond span no time, and the division below would be by
    // zero.
    if (count < 2 || oldest_age <= newest_age) return 0.0;
    // Counts the gaps, not the grabs: 31 grabs aged 20 to 520 ms enclose 30 gaps, and 30 * 1000 /
    // 500 gives 60 per second.
    return static_cast<double>(count - 1) * MS_PER_S / static_cast<double>(oldest_age - newest_age);
}

}  // namespace

// Each kind has its own ring, so a burst of one kind cannot push out the figures of another.
struct PerformanceFigures::Rings {
    FigureRing<FRAME_RING_SIZE> grabs;         // grab milliseconds
    FigureRing<FRAME_RING_SIZE> decisions;     // decision milliseconds of matched frames
    FigureRing<FRAME_RING_SIZE> repeats;       // repeated frames (value unused)
    FigureRing<REACTION_RING_SIZE> reactions;  // picture to key milliseconds
};

std::uint32_t figure_time_ms(double origin_s, double clock_s) noexcept {
    // Written as a negation so that a NaN clock also ends here instead of reaching llround. Clocks
    // at or before the origin count as time 0.
    if (!(clock_s > origin_s)) return 0;
    // Modulo 2^32 ms: the windows compare ages, not times (see within_window).
    return static_cast<std::uint32_t>(
        static_cast<std::uint64_t>(std::llround((clock_s - origin_s) * MS_PER_S)));
}

PerformanceFigures::PerformanceFigures(double origin_s)
    : origin_s_(origin_s), rings_(std::make_unique<Rings>()) {}

// Defined where Rings is complete, which unique_ptr needs in order to delete it.
PerformanceFigures::~PerformanceFigures() = default;

std::uint32_t PerformanceFigures::time_ms(double clock_s) const noexcept {
    return figure_time_ms(origin_s_, clock_s);
}

void PerformanceFigures::record_grab(const StageTimes& stages) noexcept {
    rings_->grabs.add(
        {time_ms(stages.grabbed_s), duration_ms(stages.grab_start_s, stages.grabbed_s)});
}

void PerformanceFigures::record_decision(FrameKind kind, const StageTimes& stages) noexcept {
    // Repeated frames are only counted, by their time. Among the decisions, their 0 would lower
    // the percentiles and they would count as matched frames.
    if (kind == FrameKind::Repeated) {
        rings_->repeats.add({time_ms(stages.decided_s), 0.0F});
        return;
    }
    rings_->decisions.add(
        {time_ms(stages.decided_s), duration_ms(stages.taken_s, stages.decided_s)});
}

// Needs key_down_s to be set: left at 0, it would file a negative duration at the start of the
// time line.
void PerformanceFigures::record_reaction(const StageTimes& stages) noexcept {
    rings_->reactions.add(
        {time_ms(stages.key_down_s), duration_ms(stages.grab_start_s, stages.key_down_s)});
}

void PerformanceFigures::record_hook_reinstall() noexcept {
    hook_reinstalls_.fetch_add(1, std::memory_order_relaxed);
}

void PerformanceFigures::record_still_warning(StillWarning change) noexcept {
    // Only a raised warning is counted, while either change sets the flag, so a cleared warning
    // stays in the count.
    if (change == StillWarning::Raised) still_warnings_.fetch_add(1, std::memory_order_relaxed);
    still_warning_shown_.store(change == StillWarning::Raised, std::memory_order_relaxed);
}

void PerformanceFigures::set_grab_method(std::string description) {
    const std::lock_guard lock(method_mutex_);
    grab_method_ = std::move(description);
}

PerformanceSnapshot PerformanceFigures::snapshot(double now_s) const {
    PerformanceSnapshot snap;
    {
        const std::lock_guard lock(method_mutex_);
        snap.grab_method = grab_method_;
    }
    // These relaxed loads are independent of each other: a warning raised in between may show in
    // the flag but not yet in the count.
    snap.hook_reinstalls = hook_reinstalls_.load(std::memory_order_relaxed);
    snap.still_warnings = still_warnings_.load(std::memory_order_relaxed);
    snap.still_warning_shown = still_warning_shown_.load(std::memory_order_relaxed);

    const std::uint32_t now_ms = time_ms(now_s);
    const std::uint32_t minute_ms = window_ms(FIGURE_WINDOW_S);
    std::vector<FigureSample> samples;
    samples.reserve(FRAME_RING_SIZE);
    rings_->grabs.copy_to(samples);
    // summarize works on its own copy of the values, so frame_rate can use the same samples
    // afterwards.
    snap.grab_ms = summarize(samples, now_ms, minute_ms);
    snap.frames_per_s = frame_rate(samples, now_ms);

    // copy_to appends, so without the clear the grabs would be summarized as reactions; the
    // reserved memory is kept.
    samples.clear();
    rings_->reactions.copy_to(samples);
    snap.picture_to_key_ms = summarize(samples, now_ms, minute_ms);

    samples.clear();
    rings_->decisions.copy_to(samples);
    snap.decision_ms = summarize(samples, now_ms, minute_ms);
    // A second vector, because the decisions are still needed below to find the time that both
    // rings cover.
    std::vector<FigureSample> repeats;
    repeats.reserve(FRAME_RING_SIZE);
    rings_->repeats.copy_to(repeats);
    // The share of repeated frames only over the time that both rings still
    // cover: a full ring has lost its older frames, the other one has not.
    std::int64_t covered_ms = minute_ms;
    // If the full decisions ring reaches back 20 s and the repeats ring is not full, both are
    // counted over 20 s. Repeats from the whole window against 20 s of decisions would overstate
    // their share.
    if (samples.size() == FRAME_RING_SIZE)
        covered_ms = std::min(covered_ms, oldest_age_ms(samples, now_ms));
    if (repeats.size() == FRAME_RING_SIZE)
        covered_ms = std::min(covered_ms, oldest_age_ms(repeats, now_ms));
    // Fits 32 bits: covered_ms starts at minute_ms and can only shrink, and oldest_age_ms never
    // returns less than 0.
    const auto covered = static_cast<std::uint32_t>(covered_ms);
    snap.matched_frames = count_within(samples, now_ms, covered);
    snap.repeated_frames = count_within(repeats, now_ms, covered);
    return snap;
}

}  // namespace detection
