// meter-sim: a game-like meter that shows a release picture at chosen
// instants and reports when the back key arrived after each one. Run
// `meter-sim --help` for the options.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "meter_sim/sim_start.h"
#include "meter_sim/simulator.h"

namespace {

std::atomic<bool> stop_requested{false};

extern "C" void request_stop(int /*signal*/) {
    stop_requested.store(true);
}

}  // namespace

int main(int argc, char** argv) {
    const meter_sim::StartDecision start =
        meter_sim::decide_start(std::vector<std::string>(argv + 1, argv + argc),
                                meter_sim::Scenes::DemoAndCourt, std::cout, std::cerr);
    if (!start.run) return start.exit_code;

    struct sigaction action {};
    action.sa_handler = request_stop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    try {
        meter_sim::run_simulator(*start.run, stop_requested, std::cout);
    } catch (const std::exception& error) {
        std::cerr << "meter-sim: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
