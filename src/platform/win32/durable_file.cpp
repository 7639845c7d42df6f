#include "platform/durable_file.h"

#include <algorithm>
#include <string>
#include <system_error>

#include <windows.h>

namespace platform {
namespace {

// The reasons a player can act on, as the portable codes the callers compare
// with; others keep the system's own code.
std::error_code portable_code(DWORD error) {
    switch (error) {
        case ERROR_ACCESS_DENIED:
            return std::make_error_code(std::errc::permission_denied);
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return std::make_error_code(std::errc::no_space_on_device);
        case ERROR_WRITE_PROTECT:
            return std::make_error_code(std::errc::read_only_file_system);
        case ERROR_PATH_NOT_FOUND:
        case ERROR_FILE_NOT_FOUND:
            return std::make_error_code(std::errc::no_such_file_or_directory);
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return std::make_error_code(std::errc::device_or_resource_busy);
        case ERROR_FILENAME_EXCED_RANGE:
            return std::make_error_code(std::errc::filename_too_long);
        default:
            return {static_cast<int>(error), std::system_category()};
    }
}

[[noreturn]] void throw_last_error(const char* call, const std::filesystem::path& path) {
    const DWORD error = GetLastError();
    throw std::system_error(portable_code(error), std::string(call) + " " + path.string() +
                                                      " (Windows " + std::to_string(error) + ")");
}

// Closes the handle when the write ends, however it ends.
struct FileHandle {
    HANDLE handle;
    ~FileHandle() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
};

}  // namespace

void write_new_file_durably(const std::filesystem::path& path, const std::string& content) {
    FileHandle file{CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.handle == INVALID_HANDLE_VALUE) throw_last_error("CreateFileW", path);
    std::size_t written = 0;
    while (written < content.size()) {
        constexpr std::size_t MAX_CHUNK = 1u << 30;
        const DWORD chunk = static_cast<DWORD>(std::min(content.size() - written, MAX_CHUNK));
        DWORD done = 0;
        if (!WriteFile(file.handle, content.data() + written, chunk, &done, nullptr)) {
            throw_last_error("WriteFile", path);
        }
        written += done;
    }
    if (!FlushFileBuffers(file.handle)) throw_last_error("FlushFileBuffers", path);
}

}  // namespace platform
