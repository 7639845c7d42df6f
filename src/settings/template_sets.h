#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace settings {

// A further template of a resolution: the name the player gave it and its
// file (a UTF-8 path text, relative to the working folder like
// `template_path`).
struct FurtherTemplate {
    std::string name;
    std::string path;
    bool operator==(const FurtherTemplate&) const = default;
};

// What the preferences file keeps about a resolution's template set. The first
// template is the one `template_path` names (last_config.json); only its name
// lives here. An empty `first_name` means the default name.
struct TemplateSetPreferences {
    std::string first_name;
    std::vector<FurtherTemplate> further;
    bool operator==(const TemplateSetPreferences&) const = default;
};

// The name the first template has until the player renames it.
inline constexpr const char* DEFAULT_FIRST_TEMPLATE_NAME = "模板1";

// The set of `resolution` ("1k", "2k", "4k") as the preferences file holds it
// under "template_sets". Entries that are not an object with a text "path" are
// left out; a missing name becomes "模板<n>" by its place. An empty set when
// the file, the key or the resolution is missing, or the file does not parse.
TemplateSetPreferences template_set_preferences(const std::filesystem::path& preferences_file,
                                                const std::string& resolution);

// Stores the set of `resolution`, keeping every other key and resolution of
// the file as it was, through an atomic write. A file that does not parse
// (edited by hand) is kept aside as "<file>.bad" first. Throws
// std::runtime_error when the file cannot be written.
void save_template_set_preferences(const std::filesystem::path& preferences_file,
                                   const std::string& resolution,
                                   const TemplateSetPreferences& set);

// The path a new further template of `resolution` is saved to:
// "model/<resolution>_extra_<n>.png" with the smallest n >= 1 that neither the
// set names nor a file in `working_dir` holds.
std::string free_further_template_path(const std::filesystem::path& working_dir,
                                       const std::string& resolution,
                                       const TemplateSetPreferences& set);

}  // namespace settings
