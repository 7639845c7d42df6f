// meter-reactor: the miniature reaction path (grab, match, tap the back key)
// run from a meterlock working directory, for the simulator's tests and the
// end-to-end benchmark while the real engine is not there.
//   meter-reactor [--profile DIR] [--release-key K] [--pace-ms N] [--match-level L]
//                 [--swallow-ms N]
// Runs until SIGINT/SIGTERM, then prints "reactor: frames=F matches=M best_score=S".
#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/platform_error.h"
#include "reactor/mini_reactor.h"
#include "reactor/reactor_profile.h"

namespace {

std::atomic<bool> stop_requested{false};

extern "C" void request_stop(int /*signal*/) {
    stop_requested.store(true);
}

constexpr const char* USAGE =
    "usage: meter-reactor [--profile DIR] [--release-key K] [--pace-ms N]\n"
    "                     [--match-level L]\n"
    "                     [--swallow-ms N]\n";

}  // namespace

struct ReactorArguments {
    std::string profile = ".";
    std::optional<char> release_key;
    std::optional<int> pace_ms;
    std::optional<int> match_level;
    std::optional<int> swallow_ms;
};

// Throws std::invalid_argument (std::stoi included) on a bad command line.
ReactorArguments parse_arguments(int argc, char** argv) {
    ReactorArguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) throw std::invalid_argument(option + ": missing value");
        const std::string value = argv[++i];
        if (option == "--profile") {
            arguments.profile = value;
        } else if (option == "--release-key" && value.size() == 1) {
            arguments.release_key = value[0];
        } else if (option == "--pace-ms") {
            arguments.pace_ms = std::stoi(value);
        } else if (option == "--match-level") {
            arguments.match_level = std::stoi(value);
        } else if (option == "--swallow-ms") {
            arguments.swallow_ms = std::stoi(value);
        } else {
            throw std::invalid_argument("bad option " + option);
        }
    }
    return arguments;
}

int main(int argc, char** argv) {
    ReactorArguments arguments;
    try {
        arguments = parse_arguments(argc, argv);
    } catch (const std::invalid_argument& error) {
        std::cerr << "meter-reactor: " << error.what() << '\n' << USAGE;
        return 2;
    }

    struct sigaction action {};
    action.sa_handler = request_stop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    try {
        auto options = meter_reactor::read_profile(arguments.profile);
        options.release_key = arguments.release_key;
        if (arguments.pace_ms) options.pace_ms = *arguments.pace_ms;
        if (arguments.match_level) options.match_level = *arguments.match_level;
        if (arguments.swallow_ms) options.swallow_ms = *arguments.swallow_ms;
        meter_reactor::MiniReactor reactor(std::move(options));
        std::cout << "reactor: ready" << std::endl;
        reactor.run(stop_requested);
        const auto stats = reactor.stats();
        std::printf("reactor: frames=%ld matches=%d best_score=%.4f\n", stats.frames, stats.matches,
                    stats.best_score);
    } catch (const std::exception& error) {
        std::cerr << "meter-reactor: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
