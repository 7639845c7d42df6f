#pragma once

#include <atomic>
#include <ostream>

#include "meter_sim/sim_options.h"

namespace meter_sim {

// Runs the meter in its window: the fill climbs and wraps around once per
// interval, and when it reaches the target the release picture is put on the
// server, synced, and kept for hold_ms. Every key event the window receives is
// stamped on arrival. One line per appearance goes to `out` as soon as the
// next appearance has begun (or the run has ended), then the summary lines.
// Returns when `count` appearances and one more interval are over, or soon
// after `stop` becomes true. Throws std::runtime_error on X11 failures.
void run_simulator(const SimOptions& options, const std::atomic<bool>& stop, std::ostream& out);

}  // namespace meter_sim
