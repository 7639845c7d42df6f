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
// "无法读取模板“{name}”，已跳过: {path}"; a template that loads without a
// usable threshold of its own is said as "模板“{name}”没有可用的阈值，暂用
// “{first}”的阈值". Never throws.
LoadedTemplateSet load_template_set(const std::filesystem::path& preferences_file,
                                    const std::string& resolution);

// Generating 2K/4K from 1K covers the set: every further 1K template that
// loads and whose name `resolution`'s set lacks is scaled to the resolution
// (imaging::scale_for_resolution) and saved through the template owner to a
// free path, and the set gains it in the 1K order; the first template's name
// is taken over when the resolution has none. Returns how many were made.
// Throws std::runtime_error when a file or the preferences cannot be written.
int scale_template_set_from_1k(const std::filesystem::path& preferences_file,
                               const std::string& resolution);

// The name shown for the first template.
std::string first_template_name(const settings::TemplateSetPreferences& preferences);

}  // namespace app
