// meter-sim.exe: the meter simulator on Windows (see simulator_win32.cpp).
// Same options and report as the X11 meter-sim; `meter-sim --help` lists them.
#include <windows.h>

#include <atomic>
#include <iostream>
#include <string>
#include <vector>

#include "meter_sim/sim_start.h"
#include "meter_sim/simulator.h"

namespace {

std::atomic<bool> stop_requested{false};

BOOL WINAPI request_stop(DWORD /*event*/) {
    stop_requested.store(true);
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    const meter_sim::StartDecision start =
        meter_sim::decide_start(std::vector<std::string>(argv + 1, argv + argc),
                                meter_sim::Scenes::DemoOnly, std::cout, std::cerr);
    if (!start.run) return start.exit_code;

    SetConsoleCtrlHandler(request_stop, TRUE);
    try {
        meter_sim::run_simulator(*start.run, stop_requested, std::cout);
    } catch (const std::exception& error) {
        std::cerr << "meter-sim: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
