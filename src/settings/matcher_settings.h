#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "settings/settings_state.h"

namespace settings {

// The settings record of last_config.json: 30 members in file order.
using MatcherSettings = nlohmann::ordered_json;

// Index of a resolution text in the per-resolution arrays: "2k" 1, "4k" 2,
// anything else 0.
std::size_t resolution_index(const std::string& resolution);

nlohmann::ordered_json default_template_paths();
nlohmann::ordered_json default_screen_regions();

// Builds the record to write from the state, carrying over the template path
// array and the region array of the existing file (defaults where the file or
// the array is missing or unreadable) and storing the current region in the
// entry of the selected resolution when the array has one. Never writes.
MatcherSettings get_current_config(const SettingsState& state,
                                   const std::filesystem::path& config_file);

// The file text: 4-space indent, non-ASCII kept as is, no final newline.
std::string format_settings(const MatcherSettings& record);

}  // namespace settings
