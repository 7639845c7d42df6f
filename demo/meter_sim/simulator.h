#pragma once

#include <atomic>
#include <ostream>

#include "meter_sim/sim_options.h"

namespace meter_sim {

// Runs the meter (meter_run.h) in a window of this system's front end: on X11
// the release picture counts as shown once it is on the server (XSync), on
// Windows once GDI has drawn it (GdiFlush). Throws std::runtime_error when the
// window cannot be made.
void run_simulator(const SimOptions& options, const std::atomic<bool>& stop, std::ostream& out);

}  // namespace meter_sim
