#pragma once

#include <algorithm>
#include <array>
#include <string>

#include "imaging/game_resolution.h"
#include "settings/threshold.h"

namespace settings {

// The four region texts: decimal integers in virtual-desktop pixels, held as
// the user or the settings file gave them.
struct RegionTexts {
    std::string x = "0";
    std::string y = "0";
    std::string width = "1920";
    std::string height = "1080";
};

// The region's texts by place: 0 x, 1 y, 2 width, 3 height (the order of
// the settings file's region keys).
inline constexpr std::array<std::string RegionTexts::*, 4> REGION_TEXT_FIELDS = {
    &RegionTexts::x, &RegionTexts::y, &RegionTexts::width, &RegionTexts::height};
inline std::string& region_text(RegionTexts& region, std::size_t index) {
    return region.*REGION_TEXT_FIELDS[index];
}
inline const std::string& region_text(const RegionTexts& region, std::size_t index) {
    return region.*REGION_TEXT_FIELDS[index];
}

// One configurable action key: its identifier ("alpha.w"), the display text
// stored beside it, and whether it is enabled.
struct KeySlotSettings {
    std::string key;
    std::string display;
    bool enabled = false;
};

inline constexpr std::size_t KEY_SLOT_COUNT = 6;
// Slot letters in slot order; slot w is the back key.
inline constexpr std::array<char, KEY_SLOT_COUNT> KEY_SLOT_LETTERS = {'w', 'd', 'z', 'x', 'c', 'v'};

// The part of the application state that the settings file mirrors, with the
// defaults of a fresh start (thread_count is filled from the processor count).
struct SettingsState {
    std::string threshold = Threshold::FRESH_START_TEXT;
    std::string key_interval = "2.0";
    RegionTexts region;
    std::string selected_resolution{imaging::REFERENCE_RESOLUTION.name};
    bool use_multithread = true;
    std::string thread_count = "1";
    std::string match_method = "cv2.TM_SQDIFF_NORMED";
    bool auto_update_region = false;
    bool show_preview = false;
    std::array<KeySlotSettings, KEY_SLOT_COUNT> key_slots = default_key_slots();
    bool show_region_preview = false;
    bool show_match_notification = true;

    static std::array<KeySlotSettings, KEY_SLOT_COUNT> default_key_slots() {
        std::array<KeySlotSettings, KEY_SLOT_COUNT> result;
        for (std::size_t i = 0; i < KEY_SLOT_COUNT; ++i) {
            const std::string letter(1, KEY_SLOT_LETTERS[i]);
            result[i] = {"alpha." + letter, "字母 " + letter, i == 0};
        }
        return result;
    }
};

// Matching workers by default: one fewer than the logical processors, at least 1.
inline std::string default_thread_count(int logical_processors) {
    return std::to_string(std::max(1, logical_processors - 1));
}

}  // namespace settings
