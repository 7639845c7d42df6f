// meter-sim.exe: the meter simulator on Windows (see simulator_win32.cpp).
// Same options and report as the X11 meter-sim; `meter-sim --help` lists them.
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "meter_sim/meter_picture.h"
#include "meter_sim/sim_options.h"
#include "meter_sim/simulator.h"

namespace {

std::atomic<bool> stop_requested{false};

BOOL WINAPI request_stop(DWORD /*event*/) {
    stop_requested.store(true);
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    meter_sim::SimOptions options;
    try {
        options = meter_sim::parse_sim_options(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument& error) {
        std::cerr << "meter-sim: " << error.what() << '\n' << meter_sim::SIM_USAGE;
        return 2;
    }
    if (options.help) {
        std::cout << meter_sim::SIM_USAGE;
        return 0;
    }
    if (options.scene != meter_sim::Scene::Demo || options.no_meter) {
        std::cerr << "meter-sim: the Windows simulator draws the demo scene only\n";
        return 2;
    }
    if (options.template_path) {
        const std::filesystem::path path(*options.template_path);
        if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
        return cv::imwrite(path.string(), meter_sim::render_release_template()) ? 0 : 1;
    }
    SetConsoleCtrlHandler(request_stop, TRUE);
    try {
        meter_sim::run_simulator(options, stop_requested, std::cout);
    } catch (const std::exception& error) {
        std::cerr << "meter-sim: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
