#include "settings/files_folder.h"

#include <system_error>

#include "settings/settings_file.h"

namespace settings {
namespace {

constexpr const char* TEMPLATE_FOLDER = "model";

bool same_folder(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    const bool same = std::filesystem::equivalent(a, b, error);
    return !error && same;
}

}  // namespace

bool holds_tool_files(const std::filesystem::path& folder) {
    std::error_code error;
    return std::filesystem::is_regular_file(folder / LAST_CONFIG_FILE, error) ||
           std::filesystem::is_directory(folder / TEMPLATE_FOLDER, error);
}

FilesFolder choose_files_folder(const std::filesystem::path& working_folder,
                                const std::filesystem::path& program_folder) {
    if (program_folder.empty() || same_folder(working_folder, program_folder)) {
        return FilesFolder::Working;
    }
    if (holds_tool_files(working_folder) || !holds_tool_files(program_folder)) {
        return FilesFolder::Working;
    }
    return FilesFolder::Program;
}

}  // namespace settings
