#pragma once

// The one way every file the tool keeps (settings, preferences, templates,
// backups) is written and read.

#include <filesystem>
#include <optional>
#include <string>

namespace common {

// Replaces the file's content atomically: the text goes to a temporary file in
// the same folder, is flushed to disk and then renamed over the target, so a
// crash or a full disk leaves either the old or the new complete file.
// Throws common::FileError on failure: the file and the reason in Chinese for
// the window, the system's own text (and the temporary name) as its details.
void write_file_atomically(const std::filesystem::path& path, const std::string& content);

// Removes the temporary files ("<file>.tmp-<digits>") that writes killed
// before their rename left beside the file. Returns how many were removed;
// files that cannot be removed stay (a later start tries again).
int remove_stale_temporaries(const std::filesystem::path& path);

// The whole file as bytes; nothing when it does not exist. Throws
// std::runtime_error when it exists but cannot be read.
std::optional<std::string> read_file_if_exists(const std::filesystem::path& path);

}  // namespace common
