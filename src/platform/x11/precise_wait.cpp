#include "platform/precise_wait.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>

#include "platform/platform_error.h"
#include "platform/x11/timespec.h"
#include "platform/x11/wake_event.h"

namespace platform {

WakeEvent::Impl::Impl() : readable_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (readable_fd < 0) throw PlatformError("eventfd failed");
}

WakeEvent::Impl::~Impl() {
    close(readable_fd);
}

WakeEvent::WakeEvent() : impl_(std::make_unique<Impl>()) {}
WakeEvent::~WakeEvent() = default;

void WakeEvent::set() {
    {
        const std::lock_guard lock(impl_->mutex);
        if (impl_->set) return;
        impl_->set = true;
        const std::uint64_t one = 1;
        // Cannot fail short of a full counter, which one write never reaches.
        [[maybe_unused]] const ssize_t written = write(impl_->readable_fd, &one, sizeof one);
    }
    impl_->changed.notify_all();
}

bool WakeEvent::is_set() const {
    const std::lock_guard lock(impl_->mutex);
    return impl_->set;
}

namespace {

// steady_clock is CLOCK_MONOTONIC in libstdc++ and libc++.
timespec monotonic_timespec(SteadyTime deadline) {
    return x11::to_timespec(deadline.time_since_epoch());
}

}  // namespace

WaitOutcome wait_until(SteadyTime deadline, const WakeEvent* wake) {
    if (wake == nullptr) {
        const timespec ts = monotonic_timespec(deadline);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
        }
        return WaitOutcome::Elapsed;
    }
    // A steady-clock deadline waits through pthread_cond_clockwait on
    // CLOCK_MONOTONIC: as exact as clock_nanosleep, and wakeable.
    auto& impl = wake->impl();
    std::unique_lock lock(impl.mutex);
    const bool woken = impl.changed.wait_until(lock, deadline, [&] { return impl.set; });
    return woken ? WaitOutcome::Woken : WaitOutcome::Elapsed;
}

WaitOutcome wait_for(std::chrono::nanoseconds duration, const WakeEvent* wake) {
    return wait_until(std::chrono::steady_clock::now() + duration, wake);
}

TimerResolution timer_resolution() {
    return TimerResolution::Native;
}

TimingScope::TimingScope() = default;
TimingScope::~TimingScope() = default;

// Linux has no power throttling to opt out of.
std::string take_timing_note() {
    return {};
}

}  // namespace platform
