/*
 * Turns the further templates listed in the preferences file into images in memory, and derives
 * another resolution's set from the 1K one. Loading reads the entries, tries each file and
 * collects a message for whatever went wrong, so one bad file does not stop the rest. Scaling
 * builds on that loader, writes the missing images and then stores the extended list. No state is
 * kept between calls: the preferences file and the template files are the only memory.
 */
#include "app/control/template_set_loading.h"

#include <system_error>
#include <utility>
#include <variant>

#include "imaging/game_resolution.h"
#include "imaging/template_files.h"
#include "imaging/template_paths.h"
#include "imaging/template_scaling.h"
#include "settings/preferences.h"

namespace app {

namespace fs = std::filesystem;

// A bare file name has an empty parent path, so the result is then the plain preferences file
// name, relative to the working directory.
fs::path preferences_file_beside(const fs::path& config_file) {
    return config_file.parent_path() / settings::PREFERENCES_FILE;
}

LoadedTemplateSet load_template_set(const fs::path& preferences_file,
                                    const std::string& resolution) {
    LoadedTemplateSet set;
    set.preferences = settings::template_set_preferences(preferences_file, resolution);
    for (const settings::FurtherTemplate& entry : set.preferences.further) {
        // Starts without an image, and is appended below whether or not loading succeeds. That
        // keeps further[i] matched to preferences.further[i], which store_further_threshold relies
        // on when it writes both by one index.
        LoadedFurtherTemplate loaded{entry, nullptr};
        const fs::path file = imaging::path_from_utf8(entry.path);
        // With an error code the check returns false instead of throwing, so a path that cannot be
        // examined is reported as not found.
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) {
            set.failures.push_back("模板“" + entry.name + "”未找到，已跳过: " + entry.path);
        } else {
            imaging::TemplateLoad load = imaging::load_template(file);
            if (auto* image = std::get_if<cv::Mat>(&load)) {
                loaded.image = std::make_shared<const cv::Mat>(std::move(*image));
                if (entry.threshold.empty()) {
                    set.failures.push_back("模板“" + entry.name + "”没有可用的阈值，暂用“" +
                                           first_template_name(set.preferences) + "”的阈值");
                }
            } else {
                set.failures.push_back("无法读取模板“" + entry.name + "”，已跳过: " + entry.path +
                                       "，" +
                                       imaging::template_load_failure_text(
                                           std::get<imaging::TemplateLoadFailure>(load)));
            }
        }
        set.further.push_back(std::move(loaded));
    }
    return set;
}

int scale_template_set_from_1k(const fs::path& preferences_file, const std::string& resolution) {
    const std::string reference(imaging::REFERENCE_RESOLUTION.name);
    if (resolution == reference) return 0;
    const LoadedTemplateSet source = load_template_set(preferences_file, reference);
    settings::TemplateSetPreferences target =
        settings::template_set_preferences(preferences_file, resolution);
    const fs::path working_dir = fs::current_path();
    int made = 0;
    for (const LoadedFurtherTemplate& templ : source.further) {
        if (!templ.image) continue;
        // Names are compared exactly, against a target that grows during the loop. If 1K lists "A"
        // twice and the target lacks it, the first is made and the second finds it present.
        bool present = false;
        for (const settings::FurtherTemplate& t : target.further) {
            present = present || t.name == templ.entry.name;
        }
        if (present) continue;
        const std::string path =
            settings::free_further_template_path(working_dir, resolution, target);
        imaging::save_template_file(imaging::path_from_utf8(path),
                                    imaging::scale_for_resolution(*templ.image, resolution));
        // Added only after the image is saved, so the list gains no entry whose file failed to be
        // written. The threshold is copied unscaled.
        target.further.push_back({templ.entry.name, path, templ.entry.threshold});
        ++made;
    }
    // A name taken over is reason enough to write the preferences even when no image was made; the
    // function then still returns 0.
    const bool name_taken_over =
        target.first_name.empty() && !source.preferences.first_name.empty();
    if (name_taken_over) target.first_name = source.preferences.first_name;
    if (made > 0 || name_taken_over) {
        settings::save_template_set_preferences(preferences_file, resolution, target);
    }
    return made;
}

std::string first_template_name(const settings::TemplateSetPreferences& preferences) {
    return preferences.first_name.empty() ? settings::DEFAULT_FIRST_TEMPLATE_NAME
                                          : preferences.first_name;
}

}  // namespace app
