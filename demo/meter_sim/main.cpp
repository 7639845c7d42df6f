// meter-sim: a game-like meter that shows a release picture at chosen
// instants and reports when the back key arrived after each one. Run
// `meter-sim --help` for the options.
#include <csignal>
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

extern "C" void request_stop(int /*signal*/) {
    stop_requested.store(true);
}

int write_template(const std::filesystem::path& path) {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    if (!cv::imwrite(path.string(), meter_sim::render_release_template())) {
        std::cerr << "meter-sim: cannot write " << path << '\n';
        return 1;
    }
    return 0;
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
    if (options.template_path) return write_template(*options.template_path);

    struct sigaction action {};
    action.sa_handler = request_stop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    try {
        meter_sim::run_simulator(options, stop_requested, std::cout);
    } catch (const std::exception& error) {
        std::cerr << "meter-sim: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
