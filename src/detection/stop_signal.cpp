#include "detection/stop_signal.h"

namespace detection {

void StopSignal::set() {
    {
        const std::lock_guard lock(mutex_);
        set_.store(true, std::memory_order_release);
    }
    changed_.notify_all();
}

bool StopSignal::wait_for(std::chrono::duration<double> timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return is_set(); });
}

}  // namespace detection
