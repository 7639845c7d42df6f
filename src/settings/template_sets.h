#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace settings {

// A further template of a resolution: the name the player gave it, its file
// (a UTF-8 path text, relative to the working folder like `template_path`)
// and its own threshold text (the first template's is `threshold` of
// last_config.json). An empty threshold: none of its own (a set written before
// templates had one, or a value that was not usable); the template then reacts
// at the first template's threshold.
struct FurtherTemplate {
    std::string name;
    std::string path;
    std::string threshold;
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

// At most this many templates (the first included) watch a resolution: each
// one costs a run its share of every frame. Entries of the file beyond it are
// left out and named by unusable_template_set_entries.
inline constexpr std::size_t MAX_TEMPLATES_PER_RESOLUTION = 8;

// The name the first template has until the player renames it.
inline constexpr const char* DEFAULT_FIRST_TEMPLATE_NAME = "模板1";

// The set of `resolution` ("1k", "2k", "4k") as the preferences file holds it
// under "template_sets". Entries that are not an object with a text "path" are
// left out; a missing name becomes "模板<n>" by its place. An empty set when
// the file, the key or the resolution is missing, or the file does not parse.
TemplateSetPreferences template_set_preferences(const std::filesystem::path& preferences_file,
                                                const std::string& resolution);

// The entries of the file's "template_sets" that template_set_preferences
// leaves out or reads as a default, by name: "template_sets" (not an object),
// "template_sets.1k" (not an object), "template_sets.1k.first_name",
// "template_sets.1k.further" (not a list), "template_sets.1k.further[2]" (no
// text path or not an object), "template_sets.1k.further[2].name",
// "template_sets.1k.further[2].threshold" (not a number from 0.1 to 1.0), and the
// entries past MAX_TEMPLATES_PER_RESOLUTION. Only `resolution`'s when one is
// given. Empty for a file that does not parse (the caller says so whole).
std::vector<std::string> unusable_template_set_entries(
    const std::filesystem::path& preferences_file, const std::string& resolution = {});

// Stores the set of `resolution`, keeping every other key and resolution of
// the file as it was, through an atomic write. A file that does not parse
// (edited by hand), or one whose entries for `resolution` cannot all be used
// (they would be dropped), is kept aside first under a name that never
// replaces an earlier backup (config_backup.h). Throws std::runtime_error when
// that copy or the file cannot be written; the file is then left as it was.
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
