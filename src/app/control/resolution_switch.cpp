/*
 * Carries the settings stored for the selected resolution from the settings file into a
 * ResolutionTarget. switch_resolution reads them once, lets a helper load the template, then
 * writes the region texts one by one. Order matters because a later status text replaces an
 * earlier one: a template failure is handed back as a value and shown after the region's message.
 * An exception ends the switch with an error text, and what the target was given before it stays.
 */
#include "app/control/resolution_switch.h"

#include <stdexcept>
#include <variant>

#include "imaging/template_files.h"
#include "settings/configured_template_path.h"
#include "settings/settings_operations.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// Returns the status text of a template that did not load, to be shown last.
std::optional<std::string> switch_template(const std::string& path, const std::string& resolution,
                                           ResolutionTarget& target) {
    // Set before loading, so the target names the configured path even when the file cannot be
    // used.
    target.set_template_path(path);
    const fs::path file = settings::path_from_utf8(path);
    const std::string file_name = settings::utf8_file_name(file);
    // An empty path counts as a missing file without asking the loader.
    imaging::TemplateLoad load =
        path.empty() ? imaging::TemplateLoad(imaging::TemplateLoadFailure::missing_file)
                     : imaging::load_template(file);
    if (auto* image = std::get_if<cv::Mat>(&load)) {
        target.set_template(std::move(*image), file_name);
    } else {
        // Never keep another resolution's template in use without a word.
        target.set_template(std::nullopt, file_name);
        const auto failure = std::get<imaging::TemplateLoadFailure>(load);
        // Returns before set_template_problem, which is only for a file that exists.
        if (failure == imaging::TemplateLoadFailure::missing_file) {
            return "未找到" + resolution + "模板: " + path;
        }
        const std::string reason = imaging::template_load_failure_text(failure);
        target.set_template_problem(reason);
        const bool unusable_size = failure == imaging::TemplateLoadFailure::too_small ||
                                   failure == imaging::TemplateLoadFailure::too_large;
        return (unusable_size ? "无法使用" : "无法读取") + resolution + "模板: " + path + "，" +
               reason;
    }
    target.set_status("已加载" + resolution + "模板: " + file_name);
    return std::nullopt;
}

}  // namespace

void switch_resolution(const fs::path& config_file, ResolutionTarget& target) {
    std::optional<std::string> template_failure;
    try {
        const std::string resolution = target.selected_resolution();
        const settings::ResolutionSettings read =
            settings::read_resolution_settings(config_file, resolution);
        if (read.template_path) {
            // With no stored template path the target keeps the template it has.
            template_failure = switch_template(*read.template_path, resolution, target);
        }
        // Region texts read before a bad entry are written before its failure shows.
        for (std::size_t i = 0; i < read.region.size(); ++i) {
            // An entry that was not read leaves its old text in place.
            if (read.region[i]) target.write_region_text(i, *read.region[i]);
        }
        // Thrown to the handler below so that it gets the same prefix as other failures; its early
        // return means this error is shown in place of a template failure.
        if (read.error) {
            throw std::runtime_error(*read.error);
        }
        if (read.region_read()) {
            target.set_status("已加载" + resolution + "检测区域设置");
        }
    } catch (const std::exception& e) {
        target.set_status(std::string("更新分辨率设置出错: ") + e.what());
        return;
    }
    if (template_failure) {
        target.set_status(*template_failure);  // last, so that it stays in view
    }
}

}  // namespace app
