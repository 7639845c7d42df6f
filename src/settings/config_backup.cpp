#include "settings/config_backup.h"

#include <chrono>
#include <ctime>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "common/time_stamp.h"
#include "settings/settings_file.h"

namespace settings {
namespace {

namespace fs = std::filesystem;

bool parses_as_object(const std::string& text) {
    try {
        return nlohmann::ordered_json::parse(text).is_object();
    } catch (const std::exception&) {
        return false;
    }
}

fs::path free_backup_name(const fs::path& config_file) {
    fs::path backup = config_file;
    backup += ".bad";
    std::error_code ec;
    if (!fs::exists(backup, ec)) {
        return backup;
    }
    fs::path stamped = config_file;
    stamped += ".bad-" + common::local_time_stamp();
    for (int suffix = 2; fs::exists(stamped, ec); ++suffix) {
        stamped = config_file;
        stamped += ".bad-" + common::local_time_stamp() + "-" + std::to_string(suffix);
    }
    return stamped;
}

}  // namespace

namespace {

enum class KeepWhen { Unparsable, Always };

std::optional<fs::path> back_up(const fs::path& config_file, KeepWhen when) {
    std::optional<std::string> text;
    try {
        text = read_file_if_exists(config_file);
    } catch (const std::exception&) {
        text.reset();  // unreadable: the write will fail the same way
    }
    if (!text || text->empty()) {
        return std::nullopt;
    }
    if (when == KeepWhen::Unparsable && parses_as_object(*text)) {
        return std::nullopt;
    }
    const fs::path backup = free_backup_name(config_file);
    std::error_code ec;
    fs::copy_file(config_file, backup, fs::copy_options::none, ec);
    if (ec) {
        throw std::runtime_error("无法备份配置文件 " + backup.string() + ": " + ec.message());
    }
    return backup;
}

}  // namespace

std::optional<fs::path> back_up_unparsable_config(const fs::path& config_file) {
    return back_up(config_file, KeepWhen::Unparsable);
}

std::optional<fs::path> back_up_config(const fs::path& config_file) {
    return back_up(config_file, KeepWhen::Always);
}

}  // namespace settings
