#pragma once

#include <filesystem>
#include <optional>

namespace settings {

// Keeps a settings file that exists but does not parse as a JSON object
// before anything is written over it: copied to "<file>.bad", or to
// "<file>.bad-YYYYMMDD-HHMMSS" when that name is taken. Returns the copy's
// path; nothing when the file is absent, empty or parses. Throws
// std::runtime_error when the copy cannot be made (then the file must not be
// overwritten). A file whose exact bytes an earlier backup already holds is
// not copied again: that backup's path is returned. The copy is written
// atomically, so a failed one leaves no empty or partial backup.
std::optional<std::filesystem::path> back_up_unparsable_config(
    const std::filesystem::path& config_file);

// The same copy for a file that parses but held values the restore skipped:
// kept whatever it holds (absent or empty files excepted).
std::optional<std::filesystem::path> back_up_config(const std::filesystem::path& config_file);

}  // namespace settings
