#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "settings/template_sets.h"

namespace app {

// A further template of the current resolution as the control window keeps
// it: its preferences entry and, when the file loaded, the image.
struct LoadedFurtherTemplate {
    settings::FurtherTemplate entry;
    std::shared_ptr<const cv::Mat> image;  // nullptr: missing or unreadable, skipped
};

struct LoadedTemplateSet {
    settings::TemplateSetPreferences preferences;
    std::vector<LoadedFurtherTemplate> further;  // one per preferences entry, in order
    // One status line per further template that did not load.
    std::vector<std::string> failures;
};

// The preferences file beside the settings file.
std::filesystem::path preferences_file_beside(const std::filesystem::path& config_file);

// Reads the set of `resolution` from the preferences file and loads each
// further template through the template owner. A file that is missing or does
// not load is kept in the list without an image (the run skips it) and said in
// `failures`: "模板“{name}”未找到，已跳过: {path}" or
// "无法读取模板“{name}”，已跳过: {path}". Never throws.
LoadedTemplateSet load_template_set(const std::filesystem::path& preferences_file,
                                    const std::string& resolution);

// The name shown for the first template.
std::string first_template_name(const settings::TemplateSetPreferences& preferences);

}  // namespace app
