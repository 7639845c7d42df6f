#pragma once

#include <filesystem>
#include <string>

namespace platform {

// Creates `path` (it must not exist yet), writes `content` and has the system
// flush it to the disk before returning: a rename that follows never publishes
// a file whose data is not on the disk yet (a power cut after the rename
// leaves the whole new file or the old one). Throws std::system_error whose
// code compares equal to the std::errc of the reason (no permission, disk
// full, read-only disk, ...).
void write_new_file_durably(const std::filesystem::path& path, const std::string& content);

}  // namespace platform
