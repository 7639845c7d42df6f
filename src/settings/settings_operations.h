#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "settings/settings_keys.h"
#include "settings/settings_state.h"

namespace settings {

// Where restored values go: the record's keys (settings_keys.h) one at a
// time, in restore order. The control window implements it with its state
// and widgets.
class RestoreTarget {
  public:
    virtual ~RestoreTarget() = default;

    // `key`'s value is in `restored` (the record as restored so far). Throws
    // std::runtime_error with the console's reason to refuse the value: the
    // record then keeps the value it had for that key.
    virtual void restore(const SettingsKey& key, const SettingsState& restored) = 0;
};

// The region entry's keys, in the order they are read.
inline constexpr std::array<const char*, 4> REGION_KEYS = {"x", "y", "width", "height"};
static_assert(REGION_KEYS.size() == REGION_TEXT_FIELDS.size());

// What the file says for one resolution, in reading order.
struct ResolutionSettings {
    // The file's entry for the resolution or, where the file has none (no
    // file, no array, a short array), the default "model/<r>.png". Nothing for
    // a resolution text that names none of the three: the path stays.
    std::optional<std::string> template_path;
    // The region texts by REGION_KEYS, as far as the entry had them; all four
    // when the region was read.
    std::array<std::optional<std::string>, REGION_KEYS.size()> region;
    // Why reading stopped; nothing after that point was read.
    std::optional<std::string> error;

    bool region_read() const {
        for (const auto& text : region) {
            if (!text) return false;
        }
        return true;
    }
};

enum class SaveReason { Automatic, Closing };

// Which file already there is copied aside before the save replaces it.
enum class KeepOldFile {
    // Only a file that does not parse (the usual case).
    IfUnparsable,
    // Any file: the restore skipped some of its values.
    Always,
};

struct SaveResult {
    bool written = false;
    // Set when the file there was kept aside first: the message that the
    // console got, for the status text.
    std::optional<std::string> backup_message;
    // Set when nothing was written: the reason with the path, for the status.
    std::optional<std::string> error;

    explicit operator bool() const { return written; }
};

// Writes the record built from the state; a failure prints its console line
// ("自动保存配置时出错: {e}" or "保存最后配置时出错: {e}") and changes nothing.
// A file that does not parse (or any file, with KeepOldFile::Always) is copied
// aside (`config_backup.h`) before it is overwritten, and nothing is written
// when that copy fails. A file without write permission (read-only) is never
// replaced: that is a failure too.
SaveResult save_config(const SettingsState& state, const std::filesystem::path& config_file,
                       SaveReason reason, common::Console& console,
                       KeepOldFile keep = KeepOldFile::IfUnparsable);

// What the start-up restore left out.
struct RestoreResult {
    // Why the file as a whole could not be read (unreadable, not JSON, not an
    // object); nothing was restored then.
    std::optional<std::string> file_error;
    // The same in the player's words, without the system's text (which the
    // console line has): "无法读取", "不是有效的 JSON", "顶层不是对象".
    std::optional<std::string> file_problem;
    // Keys whose value had the wrong type or range, in restore order; every
    // other key was restored.
    std::vector<std::string> skipped_keys;

    bool complete() const { return !file_error && skipped_keys.empty(); }
};

// Start-up restore: every scalar key the file holds, in restore order, each on
// its own. A key whose value has the wrong type or range prints
// "加载最后配置时出错: {e}" and is skipped; the others are still restored. A file
// that cannot be read as a JSON object prints the same line and restores nothing.
// `record` holds the values before the restore; each key the restore accepts
// is written into it.
RestoreResult load_last_config(const std::filesystem::path& config_file, SettingsState& record,
                               RestoreTarget& target, common::Console& console);
// The same from the record's defaults.
RestoreResult load_last_config(const std::filesystem::path& config_file, RestoreTarget& target,
                               common::Console& console);

// The template path and the region stored for a resolution. Read failures
// (unparsable file, bad entries) end in `error`; the template path is then the
// resolution's default, so its template still loads.
ResolutionSettings read_resolution_settings(const std::filesystem::path& config_file,
                                            const std::string& resolution);

}  // namespace settings
