#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "meter_sim/sim_options.h"

namespace meter_sim {

// The scenes a front end can draw.
enum class Scenes { DemoOnly, DemoAndCourt };

// What the program does with its arguments before any window is made.
struct StartDecision {
    std::optional<SimOptions> run;  // the options to run the meter with
    int exit_code = 0;              // the program's exit code when there is nothing to run
};

// Reads the arguments after the program name. Bad options give the message
// and the usage on `err` (exit code 2); --help gives the usage on `out`;
// --write-template writes the release template and ends there (1 when it
// cannot be written). Anything else is a run.
StartDecision decide_start(const std::vector<std::string>& args, Scenes scenes, std::ostream& out,
                           std::ostream& err);

}  // namespace meter_sim
