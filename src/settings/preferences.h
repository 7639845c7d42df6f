#pragma once

#include <filesystem>
#include <string>

namespace settings {

// Preferences that last_config.json does not hold (its keys are fixed): a
// separate JSON object in the working directory. The player may edit it by
// hand; the program writes only the template sets (template_sets.h).
inline constexpr const char* PREFERENCES_FILE = "meterlock_preferences.json";
inline constexpr const char* DEFAULT_CAPTURE_HOTKEY = "f8";

// The key that freezes template capture: "capture_hotkey", a key hook name
// such as "f8" or "f9" (lower case). The default when the file, the key or a
// text value is missing, or the file does not parse.
std::string capture_hotkey(const std::filesystem::path& preferences_file);

// How a run learns when to grab: "screen_capture" is "auto" (the default: on
// the screen's own reports where it has them, DXGI Desktop Duplication on
// Windows, X11 DAMAGE on Linux, else on a timer) or "gdi" (always on a timer,
// BitBlt on Windows). Anything else, a missing key or file, or a file that
// does not parse, reads as "auto".
enum class ScreenCapture { Auto, TimedGrabs };
inline constexpr const char* SCREEN_CAPTURE_KEY = "screen_capture";
inline constexpr const char* SCREEN_CAPTURE_TIMED = "gdi";
ScreenCapture screen_capture(const std::filesystem::path& preferences_file);

}  // namespace settings
