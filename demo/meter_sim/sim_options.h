#pragma once

#include <optional>
#include <string>
#include <vector>

namespace meter_sim {

inline constexpr int DEFAULT_HOLD_MS = 20;
inline constexpr int DEFAULT_INTERVAL_MS = 700;
inline constexpr int DEFAULT_START_DELAY_MS = 1000;
// Inside the 1k region of the demo profile (660, 224, 621 x 456).
inline constexpr int DEFAULT_X = 690;
inline constexpr int DEFAULT_Y = 252;

// The picture around the meter: the demo's still court, or the game-like court
// that pans with players running (court_scene.h).
enum class Scene { Demo, Court };

enum class MeterChoice { Dunk, FreeThrow, Either };

struct SimOptions {
    std::optional<std::string> template_path;     // write the template there and exit
    int hold_ms = DEFAULT_HOLD_MS;                // how long the release picture stays
    int count = 0;                                // appearances; 0 runs until SIGINT/SIGTERM
    int interval_ms = DEFAULT_INTERVAL_MS;        // from one appearance to the next
    int start_delay_ms = DEFAULT_START_DELAY_MS;  // from the window's mapping to the first
    int x = DEFAULT_X;                            // window's top-left, desktop pixels
    int y = DEFAULT_Y;
    std::string back_key = "w";
    std::optional<std::string> hold_key;  // held through XTest from start to end
    int repress_ms = 0;                   // press the held key again once it has been up
                                          // this long; 0 never
    Scene scene = Scene::Demo;
    // Which meter appears: one kind every time, or both in turn (dunk first).
    MeterChoice meter = MeterChoice::Dunk;
    bool no_meter = false;  // court scene only: no meter at all, no appearances
    bool key_log = false;   // print every key event received
    bool help = false;
};

// Parses the arguments after the program name. Throws std::invalid_argument
// with a message for the user on unknown options or bad values.
SimOptions parse_sim_options(const std::vector<std::string>& args);

extern const char* const SIM_USAGE;

}  // namespace meter_sim
