#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace imaging {

// A game resolution with a template of its own.
struct GameResolution {
    // The text the settings and the preferences files keep ("1k").
    std::string_view name;
    // Its place in the settings file's per-resolution lists (template paths,
    // regions).
    std::size_t index = 0;
    // The game's screen at this resolution.
    long long screen_width_px = 0;
    long long screen_height_px = 0;
};

// Every game resolution, in the order of the settings file's lists. The first
// is the reference the other templates are scaled from.
inline constexpr std::array<GameResolution, 3> GAME_RESOLUTIONS = {{
    {"1k", 0, 1920, 1080},
    {"2k", 1, 2560, 1440},
    {"4k", 2, 3840, 2160},
}};
inline constexpr const GameResolution& REFERENCE_RESOLUTION = GAME_RESOLUTIONS[0];

// The resolution named `name`; nothing for any other text.
constexpr std::optional<GameResolution> game_resolution(std::string_view name) {
    for (const GameResolution& resolution : GAME_RESOLUTIONS) {
        if (resolution.name == name) return resolution;
    }
    return std::nullopt;
}

}  // namespace imaging
