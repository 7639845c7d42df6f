#include "settings/configured_template_path.h"

#include <stdexcept>

#include "settings/settings_file.h"

namespace settings {

using nlohmann::ordered_json;

std::optional<std::string> template_path_for(const ordered_json* paths,
                                             const std::string& resolution) {
    const auto index = imaging::template_path_index(resolution);
    if (!index) {
        return std::nullopt;
    }
    std::optional<std::string> configured;
    if (paths && paths->is_array() && *index < paths->size()) {
        const ordered_json& entry = (*paths)[*index];
        if (!entry.is_string()) {
            throw std::runtime_error("模板路径不是文本: " + entry.dump());
        }
        configured = entry.get<std::string>();
    }
    return imaging::template_path_for(configured, resolution);
}

std::optional<std::string> template_path_for(const std::filesystem::path& config_file,
                                             const std::string& resolution) {
    ordered_json paths;
    try {
        if (const auto text = read_file_if_exists(config_file)) {
            const ordered_json file = ordered_json::parse(*text);
            if (file.is_object()) {
                if (const auto it = file.find("template_path"); it != file.end()) paths = *it;
            }
        }
    } catch (const std::exception&) {
        paths = nullptr;  // an unreadable file: the defaults apply
    }
    return template_path_for(paths.is_array() ? &paths : nullptr, resolution);
}

}  // namespace settings
