#include "detection/clock.h"

#include <chrono>

#include "detection/stop_signal.h"

namespace detection {

double SystemClock::now_s() {
    const auto since_epoch = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since_epoch).count();
}

void SystemClock::pause(const StopSignal& stop, double duration_s) {
    if (duration_s > 0.0) stop.wait_for(std::chrono::duration<double>(duration_s));
}

}  // namespace detection
