#pragma once

#include <mutex>

namespace detection {

inline constexpr double MATCH_COOLDOWN_S = 0.5;

// The least time between two accepted matches. `last_match_time` lives as long
// as the control window and is reset by no run. One detection thread decides at
// a time; the lock covers a late thread of a stopped run.
class MatchCooldown {
  public:
    struct Decision {
        bool accepted = false;
        double remaining_s = 0.0;  // of the cooldown, when not accepted
    };

    // Accepts the match found at now_s when at least MATCH_COOLDOWN_S has passed
    // since the last accepted one, and then makes now_s the last match time.
    Decision try_accept(double now_s);

  private:
    std::mutex mutex_;
    double last_match_time_s_ = 0.0;
};

}  // namespace detection
