#include "settings/matcher_settings.h"

#include "imaging/game_resolution.h"
#include "imaging/template_paths.h"
#include "settings/settings_file.h"
#include "settings/settings_keys.h"

namespace settings {
namespace {

using nlohmann::ordered_json;

constexpr int CONFIG_JSON_INDENT = 4;

ordered_json region_object(const std::string& x, const std::string& y, const std::string& width,
                           const std::string& height) {
    ordered_json region = ordered_json::object();
    region["x"] = x;
    region["y"] = y;
    region["width"] = width;
    region["height"] = height;
    return region;
}

// The two arrays of the existing file, each only when it is an array. Any
// failure to read or parse the file leaves the defaults in place.
void merge_arrays_from_file(const std::filesystem::path& config_file, ordered_json& template_paths,
                            ordered_json& regions) {
    try {
        const auto text = read_file_if_exists(config_file);
        if (!text) {
            return;
        }
        const ordered_json file = ordered_json::parse(*text);
        if (!file.is_object()) {
            return;
        }
        if (const auto it = file.find("template_path"); it != file.end() && it->is_array()) {
            template_paths = *it;
        }
        if (const auto it = file.find("screen_region"); it != file.end() && it->is_array()) {
            regions = *it;
        }
    } catch (const std::exception&) {
        // Unreadable or invalid files are rebuilt from the defaults.
    }
}

}  // namespace

std::size_t resolution_index(const std::string& resolution) {
    const auto known = imaging::game_resolution(resolution);
    return known ? known->index : 0;
}

ordered_json default_template_paths() {
    ordered_json paths = ordered_json::array();
    for (const imaging::GameResolution& resolution : imaging::GAME_RESOLUTIONS) {
        paths.push_back(*imaging::default_template_path(std::string(resolution.name)));
    }
    return paths;
}

ordered_json default_screen_regions() {
    return ordered_json::array({
        region_object("660", "224", "621", "456"),
        region_object("847", "447", "795", "619"),
        region_object("8", "4", "795", "619"),
    });
}

MatcherSettings get_current_config(const SettingsState& state,
                                   const std::filesystem::path& config_file) {
    ordered_json template_paths = default_template_paths();
    ordered_json regions = default_screen_regions();
    merge_arrays_from_file(config_file, template_paths, regions);

    const std::size_t index = resolution_index(state.selected_resolution);
    if (index < regions.size()) {
        regions[index] =
            region_object(state.region.x, state.region.y, state.region.width, state.region.height);
    }

    MatcherSettings record = ordered_json::object();
    for (const SettingsKey& key : settings_keys()) {
        switch (key.kind) {
            case ValueKind::TemplatePaths:
                record[key.json_key] = std::move(template_paths);
                break;
            case ValueKind::ScreenRegions:
                record[key.json_key] = std::move(regions);
                break;
            case ValueKind::Text:
                record[key.json_key] = key.text_of(state);
                break;
            case ValueKind::Flag:
                record[key.json_key] = key.flag_of(state);
                break;
        }
    }
    return record;
}

std::string format_settings(const MatcherSettings& record) {
    // Texts that are not valid UTF-8 (from a hand-edited file or an odd key
    // name) are written with replacement characters rather than failing the save.
    return record.dump(CONFIG_JSON_INDENT, ' ', false,
                       nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace settings
