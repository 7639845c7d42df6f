#include "settings/config_backup.h"

#include <chrono>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/file_error.h"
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

// The backups of `config_file` already in its folder: "<file>.bad" and
// "<file>.bad-<stamp>[-n]".
std::vector<fs::path> existing_backups(const fs::path& config_file) {
    std::vector<fs::path> found;
    const std::string prefix = config_file.filename().string() + ".bad";
    fs::path folder = config_file.parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const bool named = name == prefix || name.rfind(prefix + "-", 0) == 0;
        std::error_code type_ec;
        if (named && it->is_regular_file(type_ec)) found.push_back(it->path());
    }
    return found;
}

// A backup that already holds exactly `text`: the same broken file seen at
// every start is kept once, not once per start.
std::optional<fs::path> backup_holding(const fs::path& config_file, const std::string& text) {
    for (const fs::path& backup : existing_backups(config_file)) {
        try {
            if (read_file_if_exists(backup) == text) return backup;
        } catch (const std::exception&) {
            // unreadable: not a copy we can count on
        }
    }
    return std::nullopt;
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
    if (auto kept = backup_holding(config_file, *text)) {
        return kept;
    }
    const fs::path backup = free_backup_name(config_file);
    try {
        // The bytes read above, written whole or not at all: a full disk
        // leaves no empty or cut-off backup behind.
        write_file_atomically(backup, *text);
    } catch (const common::FileError& e) {
        throw common::FileError(std::string("无法备份原文件，") + e.what(), e.details());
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
