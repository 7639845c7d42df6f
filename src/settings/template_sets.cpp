/*
 * Keeps, per resolution, the name of the first template and a list of further ones in a
 * preferences file that may be edited by hand. Reading skips what it cannot use, and a parallel
 * check names those entries. Saving runs that check first and backs the file up if something would
 * be lost, then replaces the one resolution's entry and writes the file atomically. The reader and
 * the check must therefore agree on what is usable.
 */
#include "settings/template_sets.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <system_error>

#include <nlohmann/json.hpp>

#include "imaging/template_paths.h"
#include "settings/config_backup.h"
#include "settings/settings_file.h"
#include "settings/threshold.h"

namespace settings {
namespace {

constexpr const char* SETS_KEY = "template_sets";
constexpr int PREFERENCES_JSON_INDENT = 4;

// The place counts from zero, the name from one: place 1 gives "模板2".
std::string name_by_place(std::size_t place) {
    return "模板" + std::to_string(place + 1);
}

// A further template's threshold as the file keeps it: a text or a number
// from 0.1 to 1.0 (a hand edit may write either). Nothing for a missing key;
// std::nullopt inside for a value that cannot be used.
std::optional<std::optional<std::string>> threshold_entry(const nlohmann::ordered_json& item) {
    const auto value = item.find("threshold");
    if (value == item.end()) return std::nullopt;
    std::string text;
    if (value->is_string()) {
        text = value->get<std::string>();
    } else if (value->is_number()) {
        // The JSON form turns a number such as 0.8 into the text "0.8", so both spellings go
        // through one validity test.
        text = value->dump();
    }
    // The outer optional is set and the inner one empty: the key is there, but its value is
    // unusable.
    if (!Threshold::is_valid(text)) return std::optional<std::string>();
    return std::optional<std::string>(text);
}

// The file as an object; nothing when it does not parse or is no object.
std::optional<nlohmann::ordered_json> read_object(const std::filesystem::path& file) {
    try {
        const std::optional<std::string> text = read_file_if_exists(file);
        // An absent file counts as an empty object, so a first save has nothing to back up. Read
        // errors are not JSON exceptions and pass through to the caller.
        if (!text) return nlohmann::ordered_json::object();
        nlohmann::ordered_json json = nlohmann::ordered_json::parse(*text);
        if (!json.is_object()) return std::nullopt;
        return json;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

}  // namespace

// Problems with the file or the entry end in an early return with what was read so far, so a
// caller gets the defaults at worst.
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
        // The added one stands for the first template, which is not in this list. With a limit of
        // 4, the loop stops once three further templates are held.
        if (set.further.size() + 1 >= MAX_TEMPLATES_PER_RESOLUTION) break;
        if (!item.is_object()) continue;
        const auto path = item.find("path");
        if (path == item.end() || !path->is_string() || path->get<std::string>().empty()) continue;
        FurtherTemplate templ;
        templ.path = path->get<std::string>();
        const auto name = item.find("name");
        // The place follows the accepted templates, not the array index: if the first item is
        // skipped, a nameless second one still becomes "模板2", as the first template holds place 1.
        templ.name = name != item.end() && name->is_string() && !name->get<std::string>().empty()
                         ? name->get<std::string>()
                         : name_by_place(set.further.size() + 1);
        // Both layers are needed: the outer test drops a missing key, the inner one an unusable
        // value. Either way the template keeps its default threshold.
        if (const auto threshold = threshold_entry(item); threshold && *threshold) {
            templ.threshold = **threshold;
        }
        set.further.push_back(std::move(templ));
    }
    return set;
}

namespace {

// Appends names such as "template_sets.1k.further[0].threshold". It follows the reader's rules for
// skipping; a rule changed in only one of the two would make a save drop entries without a backup
// or back up needlessly.
void name_unusable_entries(const std::string& resolution, const nlohmann::ordered_json& entry,
                           std::vector<std::string>& names) {
    const std::string base = std::string(SETS_KEY) + "." + resolution;
    if (!entry.is_object()) {
        names.push_back(base);
        return;
    }
    if (const auto name = entry.find("first_name"); name != entry.end() && !name->is_string()) {
        names.push_back(base + ".first_name");
    }
    const auto further = entry.find("further");
    if (further == entry.end()) return;
    if (!further->is_array()) {
        names.push_back(base + ".further");
        return;
    }
    std::size_t usable = 0;
    for (std::size_t i = 0; i < further->size(); ++i) {
        const auto& item = (*further)[i];
        const std::string item_name = base + ".further[" + std::to_string(i) + "]";
        const auto path = item.is_object() ? item.find("path") : item.end();
        if (!item.is_object() || path == item.end() || !path->is_string() ||
            path->get<std::string>().empty()) {
            names.push_back(item_name);
            continue;
        }
        // Counts usable items only, including this one. With a limit of 4 the third gives 3 + 1
        // and fits, the fourth gives 5 and is named as over the limit.
        if (++usable + 1 > MAX_TEMPLATES_PER_RESOLUTION) {
            names.push_back(item_name + "（超出每个分辨率 " +
                            std::to_string(MAX_TEMPLATES_PER_RESOLUTION) + " 个模板的上限）");
            continue;
        }
        if (const auto name = item.find("name"); name != item.end() && !name->is_string()) {
            names.push_back(item_name + ".name");
        }
        // A missing threshold is fine and is not named; only one that is present and unusable is.
        if (const auto threshold = threshold_entry(item); threshold && !*threshold) {
            names.push_back(item_name + ".threshold");
        }
    }
}

}  // namespace

// An empty resolution checks all entries. A file that cannot be read or parsed gives an empty list
// as well, so an empty result does not prove that the file is good.
std::vector<std::string> unusable_template_set_entries(
    const std::filesystem::path& preferences_file, const std::string& resolution) {
    std::vector<std::string> names;
    std::optional<nlohmann::ordered_json> file;
    try {
        file = read_object(preferences_file);
    } catch (const std::exception&) {
        return names;
    }
    if (!file) return names;
    const auto sets = file->find(SETS_KEY);
    if (sets == file->end()) return names;
    if (!sets->is_object()) {
        names.emplace_back(SETS_KEY);
        return names;
    }
    for (const auto& [key, entry] : sets->items()) {
        if (resolution.empty() || key == resolution) name_unusable_entries(key, entry, names);
    }
    return names;
}

void save_template_set_preferences(const std::filesystem::path& preferences_file,
                                   const std::string& resolution,
                                   const TemplateSetPreferences& set) {
    // A read error is thrown from here, before anything is written. An empty result means content
    // that is no JSON object; it needs its own test below, since the check reports nothing for
    // such a file.
    std::optional<nlohmann::ordered_json> file = read_object(preferences_file);
    // Hand-edited into something this write would drop: kept for the player
    // first (the write does not happen when the copy fails).
    if (!file || !unusable_template_set_entries(preferences_file, resolution).empty()) {
        back_up_config(preferences_file);
    }
    if (!file) file = nlohmann::ordered_json::object();
    // A missing key is inserted as null by this access, and the next line turns null or any other
    // wrong type into an object.
    nlohmann::ordered_json& sets = (*file)[SETS_KEY];
    if (!sets.is_object()) sets = nlohmann::ordered_json::object();
    nlohmann::ordered_json entry = nlohmann::ordered_json::object();
    entry["first_name"] = set.first_name;
    entry["further"] = nlohmann::ordered_json::array();
    for (const FurtherTemplate& templ : set.further) {
        nlohmann::ordered_json item = {{"name", templ.name}, {"path", templ.path}};
        // Left out when empty, so that the reader finds no key and keeps the default.
        if (!templ.threshold.empty()) item["threshold"] = templ.threshold;
        entry["further"].push_back(std::move(item));
    }
    // Replaces this resolution's entry alone; other resolutions and other top-level keys are
    // written back as they were read. Extra keys inside the old entry are not carried over.
    sets[resolution] = std::move(entry);
    // The replace handler substitutes invalid UTF-8 in names or paths, where the default one would
    // throw and stop the save.
    write_file_atomically(preferences_file,
                          file->dump(PREFERENCES_JSON_INDENT, ' ', false,
                                     nlohmann::ordered_json::error_handler_t::replace) +
                              "\n");
}

// Returns a path relative to the working folder, with the lowest free number. Nothing is created,
// so a second call before the file or the set changes gives the same path.
std::string free_further_template_path(const std::filesystem::path& working_dir,
                                       const std::string& resolution,
                                       const TemplateSetPreferences& set) {
    for (int n = 1;; ++n) {
        const std::string path = "model/" + resolution + "_extra_" + std::to_string(n) + ".png";
        // Both tests count: a template in the set may have lost its file, and a file on disk may
        // belong to no template. If "model/1k_extra_1.png" is taken either way, number 2 is tried
        // next.
        const bool named = std::any_of(set.further.begin(), set.further.end(),
                                       [&](const FurtherTemplate& t) { return t.path == path; });
        std::error_code ignored;
        if (!named &&
            !std::filesystem::exists(working_dir / imaging::path_from_utf8(path), ignored))
            return path;
    }
}

}  // namespace settings
