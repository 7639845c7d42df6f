#include "settings/settings_operations.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

#include "common/file_error.h"
#include "imaging/game_resolution.h"
#include "settings/config_backup.h"
#include "settings/configured_template_path.h"
#include "settings/matcher_settings.h"
#include "settings/settings_file.h"
#include "settings/settings_keys.h"

namespace settings {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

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

// Texts are kept as strings; a number is taken in its JSON form, anything
// else (objects, arrays, null, flags) is refused.
std::string text_value(const std::string& key, const ordered_json& value) {
    if (!value.is_string() && !value.is_number()) {
        throw std::runtime_error(key + " 不是文本: " + value_text(value));
    }
    return value_text(value);
}

// The value of `key` read from the file into `record`; throws with the
// console's reason when its type or range is refused.
void read_value(const SettingsKey& key, const ordered_json& value, SettingsState& record) {
    if (key.kind == ValueKind::Flag) {
        key.flag(record) = flag_value(key.json_key.c_str(), value);
        return;
    }
    std::string text = text_value(key.json_key, value);
    if (key.check) key.check(key.json_key, text);
    key.text(record) = std::move(text);
}

std::size_t region_entry_index(const std::string& resolution, std::size_t size) {
    const auto known = imaging::game_resolution(resolution);
    return known && known->index < size ? known->index : 0;
}

// Fills `read.region` key by key, so that a bad entry leaves what came before it.
void read_region(const ordered_json& regions, const std::string& resolution,
                 ResolutionSettings& read) {
    const std::size_t index = region_entry_index(resolution, regions.size());
    if (index >= regions.size()) {
        return;
    }
    const ordered_json& entry = regions[index];
    if (!entry.is_object()) {
        throw std::runtime_error("区域设置不是对象: " + value_text(entry));
    }
    for (std::size_t i = 0; i < REGION_KEYS.size(); ++i) {
        const auto it = entry.find(REGION_KEYS[i]);
        if (it == entry.end()) {
            throw std::runtime_error(std::string("区域设置缺少 ") + REGION_KEYS[i]);
        }
        read.region[i] = value_text(*it);
    }
}

// The keys the restore does not hand to the window but the saves merge (the
// per-resolution lists): a value of the wrong shape would be replaced by the
// defaults on the next save, so the restore names it and the file is kept.
void check_list_shapes(const ordered_json& file,
                       const std::function<void(const std::string&)>& bad) {
    if (const auto paths = file.find("template_path"); paths != file.end()) {
        const bool texts = paths->is_array() &&
                           std::all_of(paths->begin(), paths->end(),
                                       [](const ordered_json& path) { return path.is_string(); });
        if (!texts) bad("template_path 不是路径的列表: " + value_text(*paths));
    }
    if (const auto regions = file.find("screen_region"); regions != file.end()) {
        const bool objects = regions->is_array() && std::all_of(regions->begin(), regions->end(),
                                                                [](const ordered_json& region) {
                                                                    return region.is_object();
                                                                });
        if (!objects) bad("screen_region 不是区域的列表: " + value_text(*regions));
    }
}

// A settings file the player made read-only stays as it is: the rename of
// the atomic write would otherwise replace it (and its mode) regardless.
void refuse_read_only_file(const fs::path& config_file) {
    std::error_code ec;
    const fs::file_status status = fs::status(config_file, ec);
    if (ec || !fs::is_regular_file(status)) {
        return;  // absent, or not a file: the write itself says what is wrong
    }
    if ((status.permissions() & fs::perms::owner_write) == fs::perms::none) {
        const std::u8string name = config_file.u8string();
        throw std::runtime_error("配置文件是只读的，未保存: " +
                                 std::string(name.begin(), name.end()));
    }
}

}  // namespace

SaveResult save_config(const SettingsState& state, const fs::path& config_file, SaveReason reason,
                       common::Console& console, KeepOldFile keep) {
    SaveResult result;
    try {
        refuse_read_only_file(config_file);
        // The merge below reads the same file; a broken one gives defaults,
        // so keep it before it is replaced.
        const auto backup = keep == KeepOldFile::Always ? back_up_config(config_file)
                                                        : back_up_unparsable_config(config_file);
        if (backup) {
            const std::u8string name = backup->u8string();
            result.backup_message =
                std::string(keep == KeepOldFile::Always ? "配置文件中有无效的项，原文件已备份为 "
                                                        : "配置文件无法解析，已备份为 ") +
                std::string(name.begin(), name.end()) + "，并写入新的配置";
            console.print_line(*result.backup_message);
        }
        write_file_atomically(config_file, format_settings(get_current_config(state, config_file)));
        result.written = true;
    } catch (const std::exception& e) {
        result.error = e.what();
        console.print_line(std::string(reason == SaveReason::Automatic ? "自动保存配置时出错: "
                                                                       : "保存最后配置时出错: ") +
                           common::failure_for_console(e));
    }
    return result;
}

RestoreResult load_last_config(const fs::path& config_file, RestoreTarget& target,
                               common::Console& console) {
    SettingsState record;
    return load_last_config(config_file, record, target, console);
}

RestoreResult load_last_config(const fs::path& config_file, SettingsState& record,
                               RestoreTarget& target, common::Console& console) {
    RestoreResult result;
    const auto report = [&console](std::string reason) {
        console.print_line("加载最后配置时出错: " + reason);
    };
    ordered_json file;
    bool parsed = false;
    try {
        const auto text = read_file_if_exists(config_file);
        if (!text) {
            return result;
        }
        file = parse_file(*text);
        parsed = true;
        if (!file.is_object()) {
            throw std::runtime_error("配置文件的顶层不是对象");
        }
    } catch (const nlohmann::json::exception& e) {
        report(e.what());
        result.file_error = e.what();
        result.file_problem = "不是有效的 JSON";
        return result;
    } catch (const std::exception& e) {
        report(common::failure_for_console(e));
        result.file_error = e.what();
        // A read failure's own text is in the player's words already.
        result.file_problem = parsed ? std::string("顶层不是对象") : std::string(e.what());
        return result;
    }
    // Each key on its own: one bad value costs that key only.
    for (const SettingsKey* key : restore_order()) {
        const auto it = file.find(key->json_key);
        if (it == file.end()) {
            continue;
        }
        try {
            SettingsState restored = record;
            read_value(*key, *it, restored);
            target.restore(*key, restored);
            record = std::move(restored);
        } catch (const std::exception& e) {
            report(e.what());
            result.skipped_keys.push_back(key->json_key);
        }
    }
    check_list_shapes(file, [&](const std::string& reason) {
        report(reason);
        result.skipped_keys.push_back(reason.substr(0, reason.find(' ')));
    });
    return result;
}

ResolutionSettings read_resolution_settings(const fs::path& config_file,
                                            const std::string& resolution) {
    ResolutionSettings read;
    // Whatever goes wrong below, the resolution's default template applies.
    read.template_path = template_path_for(nullptr, resolution);
    try {
        const auto text = read_file_if_exists(config_file);
        // An empty file holds nothing to read (the restore has said so).
        if (!text || text->find_first_not_of(" \t\r\n") == std::string::npos) {
            return read;
        }
        const ordered_json file = parse_file(*text);
        if (!file.is_object()) {
            throw std::runtime_error("配置文件的顶层不是对象");
        }
        const auto paths = file.find("template_path");
        read.template_path = template_path_for(
            paths != file.end() && paths->is_array() ? &*paths : nullptr, resolution);
        if (const auto it = file.find("screen_region"); it != file.end() && it->is_array()) {
            read_region(*it, resolution, read);
        }
    } catch (const std::exception& e) {
        read.error = e.what();
    }
    return read;
}

}  // namespace settings
