#include "settings/settings_operations.h"

#include <array>
#include <stdexcept>

#include "imaging/image_loader.h"
#include "settings/config_backup.h"
#include "settings/matcher_settings.h"
#include "settings/settings_file.h"
#include "settings/template_paths.h"

namespace settings {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

enum class FieldKind { Text, Flag };

struct RestoredField {
    const char* key;
    FieldKind kind;
};

// The keys restored at start-up, in restore order.
constexpr std::array<RestoredField, 28> RESTORED_FIELDS = {{
    {"threshold", FieldKind::Text},
    {"key_interval", FieldKind::Text},
    {"use_multithread", FieldKind::Flag},
    {"thread_count", FieldKind::Text},
    {"match_method", FieldKind::Text},
    {"auto_update_region", FieldKind::Flag},
    {"show_preview", FieldKind::Flag},
    {"w_key", FieldKind::Text},
    {"w_key_display", FieldKind::Text},
    {"d_key", FieldKind::Text},
    {"d_key_display", FieldKind::Text},
    {"z_key", FieldKind::Text},
    {"z_key_display", FieldKind::Text},
    {"x_key", FieldKind::Text},
    {"x_key_display", FieldKind::Text},
    {"c_key", FieldKind::Text},
    {"c_key_display", FieldKind::Text},
    {"v_key", FieldKind::Text},
    {"v_key_display", FieldKind::Text},
    {"use_w_key", FieldKind::Flag},
    {"use_d_key", FieldKind::Flag},
    {"use_z_key", FieldKind::Flag},
    {"use_x_key", FieldKind::Flag},
    {"use_c_key", FieldKind::Flag},
    {"use_v_key", FieldKind::Flag},
    {"show_region_preview", FieldKind::Flag},
    {"show_match_notification", FieldKind::Flag},
    {"selected_resolution", FieldKind::Text},
}};

constexpr std::array<const char*, 4> REGION_KEYS = {"x", "y", "width", "height"};

// A string value as it stands; any other value in its JSON text form.
std::string value_text(const ordered_json& value) {
    return value.is_string() ? value.get<std::string>()
                             : value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

ordered_json parse_file(const std::string& text) {
    return ordered_json::parse(text);
}

// Only JSON true and false read as flags.
bool flag_value(const char* key, const ordered_json& value) {
    if (!value.is_boolean()) {
        throw std::runtime_error(std::string(key) + " 不是布尔值: " + value_text(value));
    }
    return value.get<bool>();
}

std::size_t region_entry_index(const std::string& resolution, std::size_t size) {
    if (resolution == "2k" && size >= 2) return 1;
    if (resolution == "4k" && size >= 3) return 2;
    return 0;
}

// Returns the status text of a template that did not load, to be shown last.
std::optional<std::string> switch_template(const ordered_json* paths, const std::string& resolution,
                                           SettingsTarget& target) {
    const auto path = template_path_for(paths, resolution);
    if (!path) {
        return std::nullopt;  // an unknown resolution text keeps the path
    }
    target.set_template_path(*path);
    const fs::path file = path_from_utf8(*path);
    const std::string file_name = utf8_file_name(file);
    std::error_code ec;
    if (path->empty() || !fs::is_regular_file(file, ec)) {
        // Never keep another resolution's template in use without a word.
        target.set_template(std::nullopt, file_name);
        return "未找到" + resolution + "模板: " + *path;
    }
    auto image = imaging::cv2_imread(file);
    const bool loaded = image.has_value();
    target.set_template(std::move(image), file_name);
    if (!loaded) {
        return "无法读取" + resolution + "模板: " + *path;
    }
    target.set_status("已加载" + resolution + "模板: " + file_name);
    return std::nullopt;
}

void switch_region(const ordered_json& regions, const std::string& resolution,
                   SettingsTarget& target) {
    const std::size_t index = region_entry_index(resolution, regions.size());
    if (index >= regions.size()) {
        return;
    }
    const ordered_json& entry = regions[index];
    if (!entry.is_object()) {
        throw std::runtime_error("区域设置不是对象: " + value_text(entry));
    }
    for (const char* key : REGION_KEYS) {
        const auto it = entry.find(key);
        if (it == entry.end()) {
            throw std::runtime_error(std::string("区域设置缺少 ") + key);
        }
        target.write_region_text(key, value_text(*it));
    }
    target.set_status("已加载" + resolution + "检测区域设置");
}

}  // namespace

SaveResult save_config(const SettingsState& state, const fs::path& config_file, SaveReason reason,
                       common::Console& console) {
    SaveResult result;
    try {
        // The merge below reads the same file; a broken one gives defaults,
        // so keep it before it is replaced.
        if (const auto backup = back_up_unparsable_config(config_file)) {
            const std::u8string name = backup->u8string();
            result.backup_message = "配置文件无法解析，已备份为 " +
                                    std::string(name.begin(), name.end()) + "，并写入新的配置";
            console.print_line(*result.backup_message);
        }
        write_file_atomically(config_file, format_settings(get_current_config(state, config_file)));
        result.written = true;
    } catch (const std::exception& e) {
        console.print_line(std::string(reason == SaveReason::Automatic ? "自动保存配置时出错: "
                                                                       : "保存最后配置时出错: ") +
                           e.what());
    }
    return result;
}

void load_last_config(const fs::path& config_file, SettingsTarget& target,
                      common::Console& console) {
    try {
        const auto text = read_file_if_exists(config_file);
        if (text) {
            const ordered_json file = parse_file(*text);
            if (!file.is_object()) {
                throw std::runtime_error("配置文件的顶层不是对象");
            }
            for (const RestoredField& field : RESTORED_FIELDS) {
                const auto it = file.find(field.key);
                if (it == file.end()) {
                    continue;
                }
                if (field.kind == FieldKind::Flag) {
                    target.restore_flag(field.key, flag_value(field.key, *it));
                } else {
                    target.restore_text(field.key, value_text(*it));
                }
            }
        }
    } catch (const std::exception& e) {
        console.print_line(std::string("加载最后配置时出错: ") + e.what());
        return;
    }
    // Also without a file: the default template path of the resolution applies,
    // so a first start says where the template is expected.
    update_resolution(config_file, target);
}

void update_resolution(const fs::path& config_file, SettingsTarget& target) {
    std::optional<std::string> template_failure;
    try {
        const std::string resolution = target.selected_resolution();
        const auto text = read_file_if_exists(config_file);
        if (!text) {
            template_failure = switch_template(nullptr, resolution, target);
        } else {
            const ordered_json file = parse_file(*text);
            if (!file.is_object()) {
                throw std::runtime_error("配置文件的顶层不是对象");
            }
            const auto paths = file.find("template_path");
            template_failure = switch_template(
                paths != file.end() && paths->is_array() ? &*paths : nullptr, resolution, target);
            if (const auto it = file.find("screen_region"); it != file.end() && it->is_array()) {
                switch_region(*it, resolution, target);
            }
        }
    } catch (const std::exception& e) {
        target.set_status(std::string("更新分辨率设置出错: ") + e.what());
        return;
    }
    if (template_failure) {
        target.set_status(*template_failure);  // last, so that it stays in view
    }
}

}  // namespace settings
