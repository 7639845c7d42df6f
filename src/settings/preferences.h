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

}  // namespace settings
