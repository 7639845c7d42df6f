#include "settings/preferences.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "settings/settings_file.h"

namespace settings {

std::string capture_hotkey(const std::filesystem::path& preferences_file) {
    try {
        const auto text = read_file_if_exists(preferences_file);
        if (!text) return DEFAULT_CAPTURE_HOTKEY;
        const nlohmann::json file = nlohmann::json::parse(*text);
        if (!file.is_object()) return DEFAULT_CAPTURE_HOTKEY;
        const auto it = file.find("capture_hotkey");
        if (it == file.end() || !it->is_string() || it->get<std::string>().empty()) {
            return DEFAULT_CAPTURE_HOTKEY;
        }
        std::string name = it->get<std::string>();
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return name;
    } catch (const std::exception&) {
        return DEFAULT_CAPTURE_HOTKEY;
    }
}

ScreenCapture screen_capture(const std::filesystem::path& preferences_file) {
    try {
        const auto text = read_file_if_exists(preferences_file);
        if (!text) return ScreenCapture::Auto;
        const nlohmann::json file = nlohmann::json::parse(*text);
        if (!file.is_object()) return ScreenCapture::Auto;
        const auto it = file.find(SCREEN_CAPTURE_KEY);
        if (it == file.end() || !it->is_string()) return ScreenCapture::Auto;
        std::string value = it->get<std::string>();
        std::transform(value.begin(), value.end(), value.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return value == SCREEN_CAPTURE_TIMED ? ScreenCapture::TimedGrabs : ScreenCapture::Auto;
    } catch (const std::exception&) {
        return ScreenCapture::Auto;
    }
}

}  // namespace settings
