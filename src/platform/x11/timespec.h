#pragma once

#include <chrono>
#include <ctime>

namespace platform::x11 {

// A span of time as the timespec that ppoll, sem_timedwait and
// clock_nanosleep take: whole seconds and the nanoseconds left over.
inline timespec to_timespec(std::chrono::nanoseconds span) {
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(span);
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(secs.count());
    ts.tv_nsec = static_cast<long>((span - secs).count());
    return ts;
}

}  // namespace platform::x11
