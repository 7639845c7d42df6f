#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>

namespace detection {

// Below this many decisions a second the matcher looks at too few pictures:
// the release moment of a meter lasts about 20 ms and falls between them.
inline constexpr double MIN_DECISIONS_PER_S = 20.0;
// Decisions are summed over windows this long before they are judged.
inline constexpr double DECISION_PACE_WINDOW_S = 2.0;
// A window is judged only when the workers spent at least this share of it
// deciding: a picture that rarely changes leaves them idle, and says nothing
// about the pace they could keep.
inline constexpr double MIN_BUSY_SHARE = 0.5;

// Watches whether the matching workers of one run keep up with the screen:
// the decisions a second they can make, from the time each matched frame
// took and the number of workers. Says so once per run when they cannot.
// Any worker may call observe().
class DecisionPace {
  public:
    // The workers deciding frames at the same time (1 until told).
    void set_workers(int workers) { workers_ = workers < 1 ? 1 : workers; }

    // One frame the matcher decided (not one whose decision was reused),
    // `decision_ms` long, ending at now_s, against `templates` templates.
    // Returns the warning the first time a whole window fell below
    // MIN_DECISIONS_PER_S; nothing otherwise.
    std::optional<std::string> observe(double decision_ms, double now_s, std::size_t templates);

  private:
    std::atomic<int> workers_{1};
    std::mutex mutex_;
    double window_start_s_ = -1.0;
    double window_decision_ms_ = 0.0;
    std::size_t window_decisions_ = 0;
    // Read without the lock by every frame once the run has warned.
    std::atomic<bool> warned_{false};
};

struct EngineContext;
struct StageTimes;

// Feeds a frame the matcher decided to the run's watch; the first warning
// goes to the console and to the run's warning line in the window.
void watch_decision_pace(EngineContext& engine, DecisionPace& pace, const StageTimes& stages,
                         std::size_t templates);

}  // namespace detection
