#include "settings/template_sets.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <system_error>

#include <nlohmann/json.hpp>

#include "imaging/template_paths.h"
#include "settings/settings_file.h"

namespace settings {
namespace {

constexpr const char* SETS_KEY = "template_sets";
constexpr int JSON_INDENT = 4;

std::string name_by_place(std::size_t place) {
    return "模板" + std::to_string(place + 1);
}

// The file as an object; nothing when it does not parse or is no object.
std::optional<nlohmann::ordered_json> read_object(const std::filesystem::path& file) {
    try {
        const std::optional<std::string> text = read_file_if_exists(file);
        if (!text) return nlohmann::ordered_json::object();
        nlohmann::ordered_json json = nlohmann::ordered_json::parse(*text);
        if (!json.is_object()) return std::nullopt;
        return json;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

}  // namespace

TemplateSetPreferences template_set_preferences(const std::filesystem::path& preferences_file,
                                                const std::string& resolution) {
    TemplateSetPreferences set;
    std::optional<nlohmann::ordered_json> file;
    try {
        file = read_object(preferences_file);
    } catch (const std::exception&) {
        return set;
    }
    if (!file) return set;
    const auto sets = file->find(SETS_KEY);
    if (sets == file->end() || !sets->is_object()) return set;
    const auto entry = sets->find(resolution);
    if (entry == sets->end() || !entry->is_object()) return set;
    if (const auto name = entry->find("first_name"); name != entry->end() && name->is_string()) {
        set.first_name = name->get<std::string>();
    }
    const auto further = entry->find("further");
    if (further == entry->end() || !further->is_array()) return set;
    for (const auto& item : *further) {
        if (!item.is_object()) continue;
        const auto path = item.find("path");
        if (path == item.end() || !path->is_string() || path->get<std::string>().empty()) continue;
        FurtherTemplate templ;
        templ.path = path->get<std::string>();
        const auto name = item.find("name");
        templ.name = name != item.end() && name->is_string() && !name->get<std::string>().empty()
                         ? name->get<std::string>()
                         : name_by_place(set.further.size() + 1);
        set.further.push_back(std::move(templ));
    }
    return set;
}

void save_template_set_preferences(const std::filesystem::path& preferences_file,
                                   const std::string& resolution,
                                   const TemplateSetPreferences& set) {
    std::optional<nlohmann::ordered_json> file = read_object(preferences_file);
    if (!file) {
        // Hand-edited into something else: kept for the player, not overwritten.
        std::filesystem::path aside = preferences_file;
        aside += ".bad";
        std::error_code ignored;
        std::filesystem::copy_file(preferences_file, aside,
                                   std::filesystem::copy_options::overwrite_existing, ignored);
        file = nlohmann::ordered_json::object();
    }
    nlohmann::ordered_json& sets = (*file)[SETS_KEY];
    if (!sets.is_object()) sets = nlohmann::ordered_json::object();
    nlohmann::ordered_json entry = nlohmann::ordered_json::object();
    entry["first_name"] = set.first_name;
    entry["further"] = nlohmann::ordered_json::array();
    for (const FurtherTemplate& templ : set.further) {
        entry["further"].push_back({{"name", templ.name}, {"path", templ.path}});
    }
    sets[resolution] = std::move(entry);
    write_file_atomically(
        preferences_file,
        file->dump(JSON_INDENT, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
            "\n");
}

std::string free_further_template_path(const std::filesystem::path& working_dir,
                                       const std::string& resolution,
                                       const TemplateSetPreferences& set) {
    for (int n = 1;; ++n) {
        const std::string path = "model/" + resolution + "_extra_" + std::to_string(n) + ".png";
        const bool named = std::any_of(set.further.begin(), set.further.end(),
                                       [&](const FurtherTemplate& t) { return t.path == path; });
        std::error_code ignored;
        if (!named &&
            !std::filesystem::exists(working_dir / imaging::path_from_utf8(path), ignored))
            return path;
    }
}

}  // namespace settings
