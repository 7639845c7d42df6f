#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace settings {

// Preferences that last_config.json does not hold (its keys are fixed): a
// separate JSON object in the working directory. The player may edit it by
// hand; the program writes only the template sets (template_sets.h).
inline constexpr const char* PREFERENCES_FILE = "meterlock_preferences.json";
inline constexpr const char* DEFAULT_CAPTURE_HOTKEY = "f8";
inline constexpr const char* RUN_HOTKEY_KEY = "run_hotkey";
inline constexpr const char* DEFAULT_RUN_HOTKEY = "f10";

// The key that freezes template capture: "capture_hotkey", a key hook name
// such as "f8" or "f9" (lower case). The default when the file, the key or a
// text value is missing, or the file does not parse.
std::string capture_hotkey(const std::filesystem::path& preferences_file);

// The key that starts and stops a run from anywhere: "run_hotkey", read like
// "capture_hotkey" (default f10, a key games seldom use).
std::string run_hotkey(const std::filesystem::path& preferences_file);

// How a run learns when to grab: "screen_capture" is "auto" (the default: on
// the screen's own reports where it has them, DXGI Desktop Duplication on
// Windows, X11 DAMAGE on Linux, else on a timer) or "gdi" (always on a timer,
// BitBlt on Windows). Anything else, a missing key or file, or a file that
// does not parse, reads as "auto".
enum class ScreenCapture { Auto, TimedGrabs };
inline constexpr const char* SCREEN_CAPTURE_KEY = "screen_capture";
inline constexpr const char* SCREEN_CAPTURE_TIMED = "gdi";
ScreenCapture screen_capture(const std::filesystem::path& preferences_file);

// What the start found wrong in the preferences file. The player edits it by
// hand, so whatever cannot be used is named and the file is kept aside before
// the program ever writes over it.
struct PreferencesCheck {
    // The file as a whole is unusable (not JSON, not an object, unreadable),
    // in the player's words; every preference is then its default.
    std::optional<std::string> file_error;
    // Entries that cannot be used and read as their defaults or are left out,
    // by name ("capture_hotkey", "template_sets.1k.further[2]").
    std::vector<std::string> bad_entries;
    // Where the file was kept (config_backup.h's names); nothing when it
    // needed no copy or the copy could not be made.
    std::optional<std::filesystem::path> kept_as;
    // Why the copy could not be made.
    std::optional<std::string> keep_error;

    bool clean() const { return !file_error && bad_entries.empty(); }
};

// Checks the file the way the start reads it and keeps a file with a problem
// aside (a name that never replaces an earlier backup; the same file is kept
// once however often it is checked). An absent or empty file is clean.
PreferencesCheck check_preferences_file(const std::filesystem::path& preferences_file);

// The line the status and the console show for a check that is not clean,
// naming the file and where it was kept.
std::string preferences_problem_text(const PreferencesCheck& check,
                                     const std::filesystem::path& preferences_file);

}  // namespace settings
