#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace imaging {

// The game resolutions with a template of their own, in the order of the
// settings file's per-resolution lists (template paths, regions).
enum class Resolution : std::size_t { K1, K2, K4 };

// A game resolution with a template of its own.
struct GameResolution {
    Resolution id = Resolution::K1;
    // The text the settings and the preferences files keep ("1k").
    std::string_view name;
    // How the windows name it ("1K").
    std::string_view label;
    // Its place in the settings file's per-resolution lists.
    std::size_t index = 0;
    // The game's screen at this resolution.
    long long screen_width_px = 0;
    long long screen_height_px = 0;
    // The template file when the settings file names none.
    std::string_view default_template_path;
};

// Every game resolution, in the order of the settings file's lists. The first
// is the reference the other templates are scaled from.
inline constexpr std::array<GameResolution, 3> GAME_RESOLUTIONS = {{
    {Resolution::K1, "1k", "1K", 0, 1920, 1080, "model/1k.png"},
    {Resolution::K2, "2k", "2K", 1, 2560, 1440, "model/2k.png"},
    {Resolution::K4, "4k", "4K", 2, 3840, 2160, "model/4k.png"},
}};

constexpr const GameResolution& game_resolution(Resolution id) {
    return GAME_RESOLUTIONS[static_cast<std::size_t>(id)];
}
inline constexpr const GameResolution& REFERENCE_RESOLUTION = game_resolution(Resolution::K1);

// The resolution named `name`; nothing for any other text.
constexpr std::optional<GameResolution> game_resolution(std::string_view name) {
    for (const GameResolution& resolution : GAME_RESOLUTIONS) {
        if (resolution.name == name) return resolution;
    }
    return std::nullopt;
}

// A row's place is its id and its index: the lists and the enum agree.
constexpr bool rows_in_order() {
    for (std::size_t i = 0; i < GAME_RESOLUTIONS.size(); ++i) {
        const GameResolution& row = GAME_RESOLUTIONS[i];
        if (static_cast<std::size_t>(row.id) != i || row.index != i) return false;
    }
    return true;
}
static_assert(rows_in_order());

}  // namespace imaging
