#include "settings/preferences.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "settings/config_backup.h"
#include "settings/settings_file.h"
#include "settings/template_sets.h"

namespace settings {

namespace {

// A hotkey's name from the file, lower case; the default when the file, the
// key or a text value is missing, or the file does not parse.
std::string hotkey_setting(const std::filesystem::path& preferences_file, const char* key,
                           const char* default_name) {
    try {
        const auto text = read_file_if_exists(preferences_file);
        if (!text) return default_name;
        const nlohmann::json file = nlohmann::json::parse(*text);
        if (!file.is_object()) return default_name;
        const auto it = file.find(key);
        if (it == file.end() || !it->is_string() || it->get<std::string>().empty()) {
            return default_name;
        }
        std::string name = it->get<std::string>();
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return name;
    } catch (const std::exception&) {
        return default_name;
    }
}

}  // namespace

std::string capture_hotkey(const std::filesystem::path& preferences_file) {
    return hotkey_setting(preferences_file, "capture_hotkey", DEFAULT_CAPTURE_HOTKEY);
}

std::string run_hotkey(const std::filesystem::path& preferences_file) {
    return hotkey_setting(preferences_file, RUN_HOTKEY_KEY, DEFAULT_RUN_HOTKEY);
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

namespace {

std::string utf8_name(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

bool is_text(const nlohmann::json& value) {
    return value.is_string() && !value.get<std::string>().empty();
}

}  // namespace

PreferencesCheck check_preferences_file(const std::filesystem::path& preferences_file) {
    PreferencesCheck check;
    nlohmann::json file;
    try {
        const auto text = read_file_if_exists(preferences_file);
        if (!text || text->find_first_not_of(" \t\r\n") == std::string::npos) return check;
        file = nlohmann::json::parse(*text);
        if (!file.is_object()) check.file_error = "顶层不是对象";
    } catch (const nlohmann::json::exception&) {
        check.file_error = "不是有效的 JSON";
    } catch (const std::exception&) {
        check.file_error = "无法读取";
        return check;  // nothing to copy either
    }
    if (!check.file_error) {
        if (const auto it = file.find("capture_hotkey"); it != file.end() && !is_text(*it)) {
            check.bad_entries.emplace_back("capture_hotkey");
        }
        if (const auto it = file.find(RUN_HOTKEY_KEY); it != file.end() && !is_text(*it)) {
            check.bad_entries.emplace_back(RUN_HOTKEY_KEY);
        }
        if (const auto it = file.find(SCREEN_CAPTURE_KEY); it != file.end() && !is_text(*it)) {
            check.bad_entries.emplace_back(SCREEN_CAPTURE_KEY);
        }
        for (std::string& entry : unusable_template_set_entries(preferences_file)) {
            check.bad_entries.push_back(std::move(entry));
        }
    }
    if (check.clean()) return check;
    try {
        check.kept_as = back_up_config(preferences_file);
    } catch (const std::exception& e) {
        check.keep_error = e.what();
    }
    return check;
}

std::string preferences_problem_text(const PreferencesCheck& check,
                                     const std::filesystem::path& preferences_file) {
    std::string text = "偏好设置文件 " + utf8_name(preferences_file.filename());
    if (check.file_error) {
        text +=
            " " + *check.file_error + "，其中的设置（截取热键、开关热键、模板组等）都使用默认值";
    } else {
        std::string names;
        for (const std::string& entry : check.bad_entries) {
            names += (names.empty() ? "" : ", ") + entry;
        }
        text += " 中以下项无效，已使用默认值或略过: " + names;
    }
    if (check.kept_as) {
        text += "；原文件已备份为 " + utf8_name(check.kept_as->filename());
    } else if (check.keep_error) {
        text += "；原文件无法备份，程序不会改写它";
    }
    return text;
}

}  // namespace settings
