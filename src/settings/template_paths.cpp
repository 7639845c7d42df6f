/*
 * Finds the template path for a resolution, from a parsed list or straight from the configuration
 * file, and falls back to the default list where no entry exists. Both ways end in the same lookup
 * by index. Two small helpers convert between UTF-8 text and file system paths.
 */
#include "settings/template_paths.h"

#include <stdexcept>

#include "settings/matcher_settings.h"
#include "settings/settings_file.h"

namespace settings {
namespace {

using nlohmann::ordered_json;

// The index is the position in the path lists, so it must match the order of the defaults.
std::optional<std::size_t> known_index(const std::string& resolution) {
    if (resolution == "1k") return 0;
    if (resolution == "2k") return 1;
    if (resolution == "4k") return 2;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> template_path_for(const ordered_json* paths,
                                             const std::string& resolution) {
    const auto index = known_index(resolution);
    if (!index) {
        return std::nullopt;
    }
    // A short list is allowed: with two entries, "4k" has index 2 and takes the default. An entry
    // that is present but not text throws.
    if (paths && paths->is_array() && *index < paths->size()) {
        const ordered_json& entry = (*paths)[*index];
        if (!entry.is_string()) {
            throw std::runtime_error("模板路径不是文本: " + entry.dump());
        }
        return entry.get<std::string>();
    }
    return default_template_paths()[*index].get<std::string>();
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
    // This lookup is outside the try, so an entry that is not text still throws here, while a file
    // that fails to parse does not.
    return template_path_for(paths.is_array() ? &paths : nullptr, resolution);
}

// Going through u8string marks the bytes as UTF-8; a plain std::string would be read in the
// platform's native encoding.
std::filesystem::path path_from_utf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string utf8_file_name(const std::filesystem::path& path) {
    const std::u8string name = path.filename().u8string();
    return std::string(name.begin(), name.end());
}

}  // namespace settings
