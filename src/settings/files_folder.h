#pragma once

// Which folder the program keeps its files in (last_config.json, the
// preferences, model/, the instance lock). A player who starts the tool from a
// shortcut or a launcher whose start folder is not the program's folder would
// otherwise find no settings and no templates, and a second instance would not
// see the first. The working folder stays the rule; the program's own folder
// is taken only when the working folder holds none of the tool's files and
// the program's folder does.
#include <filesystem>

namespace settings {

enum class FilesFolder { Working, Program };

FilesFolder choose_files_folder(const std::filesystem::path& working_folder,
                                const std::filesystem::path& program_folder);

// Whether `folder` holds last_config.json or a model/ folder.
bool holds_tool_files(const std::filesystem::path& folder);

}  // namespace settings
