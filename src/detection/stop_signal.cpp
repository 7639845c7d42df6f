/*
 * Sets the flag before the wake event, so a thread that the event wakes finds is_set() true.
 */
#include "detection/stop_signal.h"

namespace detection {

void StopSignal::set() {
    set_.store(true, std::memory_order_release);
    wake_.set();
}

bool StopSignal::wait_for(std::chrono::duration<double> timeout) const {
    if (is_set()) return true;
    const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(timeout);
    // The flag is read again to catch a stop set just as the time ran out.
    return platform::wait_for(wait, &wake_) == platform::WaitOutcome::Woken || is_set();
}

}  // namespace detection
