#include "detection/report/wait_probe.h"

#include <vector>

#include "detection/report/performance_figures.h"
#include "platform/thread_priority.h"

namespace detection {
namespace {

using SteadyClock = std::chrono::steady_clock;

double ms_between(SteadyClock::time_point from, SteadyClock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

WaitProbe::WaitProbe() : origin_(SteadyClock::now()), thread_([this] { run(); }) {}

WaitProbe::~WaitProbe() {
    stop_.set();
    thread_.join();
}

std::uint32_t WaitProbe::time_ms(SteadyClock::time_point at) const {
    return figure_time_ms(0.0, std::chrono::duration<double>(at - origin_).count());
}

void WaitProbe::run() {
    platform::set_current_thread_role(platform::ThreadRole::Capture);
    const platform::TimingScope fine_timing;
    // One wait: asked for `requested`, ended at its deadline or woken to stop.
    const auto measure = [this](std::chrono::milliseconds requested, FigureRing<RING_SIZE>& ring) {
        const SteadyClock::time_point start = SteadyClock::now();
        if (platform::wait_until(start + requested, &stop_) == platform::WaitOutcome::Woken) {
            return false;
        }
        const SteadyClock::time_point end = SteadyClock::now();
        ring.add({time_ms(end), static_cast<float>(ms_between(start, end))});
        return true;
    };
    while (measure(SHORT_PROBE_WAIT, short_waits_) && measure(LONG_PROBE_WAIT, long_waits_) &&
           platform::wait_for(PROBE_REST, &stop_) == platform::WaitOutcome::Elapsed) {
    }
}

WaitProbe::Summary WaitProbe::summary() const {
    const std::uint32_t now_ms = time_ms(SteadyClock::now());
    const auto window =
        static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::duration<double>(FIGURE_WINDOW_S))
                                       .count());
    std::vector<FigureSample> samples;
    samples.reserve(RING_SIZE);
    Summary summary;
    short_waits_.copy_to(samples);
    summary.short_wait_ms = summarize(samples, now_ms, window);
    samples.clear();
    long_waits_.copy_to(samples);
    summary.long_wait_ms = summarize(samples, now_ms, window);
    return summary;
}

const char* timer_resolution_text(platform::TimerResolution resolution) {
    switch (resolution) {
        case platform::TimerResolution::HighResolutionTimer:
            return "高精度计时器";
        case platform::TimerResolution::SystemPeriod1ms:
            return "系统计时器 1 ms";
        case platform::TimerResolution::Native:
            return "系统自带精确等待";
    }
    return "";
}

}  // namespace detection
