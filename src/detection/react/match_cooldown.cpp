/*
 * Checks and restarts the cooldown under one lock. After a match accepted at 10.0 s, one at 10.3 s
 * is refused with 0.2 s remaining, and the refusal does not extend the wait.
 */
#include "detection/react/match_cooldown.h"

namespace detection {

MatchCooldown::Decision MatchCooldown::try_accept(double now_s) {
    const std::lock_guard lock(mutex_);
    const double since_last_s = now_s - last_match_time_s_;
    if (since_last_s >= MATCH_COOLDOWN_S) {
        last_match_time_s_ = now_s;
        return {true, 0.0};
    }
    return {false, MATCH_COOLDOWN_S - since_last_s};
}

}  // namespace detection
