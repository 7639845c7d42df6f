/*
 * Creates a new file and returns only once its content has been flushed with fsync; a failure
 * becomes a std::system_error naming the call and path.
 */
#include "platform/durable_file.h"

#include <cerrno>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

[[noreturn]] void throw_errno(int error, const char* call, const std::filesystem::path& path) {
    throw std::system_error(error, std::generic_category(),
                            std::string(call) + " " + path.string());
}

}  // namespace

void write_new_file_durably(const std::filesystem::path& path, const std::string& content) {
    constexpr int FILE_MODE = 0644;
    // O_EXCL makes open fail with EEXIST if the path exists, so an existing file is never
    // overwritten.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, FILE_MODE);
    if (fd < 0) throw_errno(errno, "open", path);
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved first, because close may overwrite errno.
            const int error = errno;
            ::close(fd);
            throw_errno(error, "write", path);
        }
        // write may take fewer bytes than asked: after 4 of 10, the next pass starts at offset 4.
        written += static_cast<std::size_t>(n);
    }
    const int sync_error = ::fsync(fd) == 0 ? 0 : errno;
    const int close_error = ::close(fd) == 0 ? 0 : errno;  // closed also after a failed sync
    if (sync_error != 0) throw_errno(sync_error, "fsync", path);
    if (close_error != 0) throw_errno(close_error, "close", path);
}

}  // namespace platform
