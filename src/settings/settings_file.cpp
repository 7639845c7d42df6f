/*
 * Replaces a file as a whole and reads files back. A write goes to a randomly named sibling first,
 * which is then renamed over the target, so a write that fails midway leaves the old content in
 * place. The sibling's name is the link between the writer and the cleanup of leftovers, which
 * finds them by that pattern alone.
 */
#include "settings/settings_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace settings {
namespace {

namespace fs = std::filesystem;

std::string system_reason() {
    return std::strerror(errno);
}

// Stays in the target's folder, so the rename does not have to cross file systems. The suffix must
// remain digits only, because remove_stale_temporaries skips other names.
fs::path temporary_sibling(const fs::path& path) {
    std::random_device random;
    fs::path tmp = path;
    tmp += ".tmp-" + std::to_string(random());
    return tmp;
}

#ifndef _WIN32
// POSIX: write and fsync through a file descriptor, so the rename never
// publishes a file whose data is not yet on disk.
void write_and_sync(const fs::path& tmp, const std::string& content) {
    constexpr int FILE_MODE = 0644;
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, FILE_MODE);
    if (fd < 0) {
        throw std::runtime_error("无法写入 " + tmp.string() + ": " + system_reason());
    }
    std::size_t written = 0;
    // One write may take fewer bytes than asked: of 10 bytes with 4 taken, the next call starts at
    // offset 4 and asks for 6.
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Copied before close, which may overwrite errno.
            const std::string reason = system_reason();
            ::close(fd);
            throw std::runtime_error("写入失败 " + tmp.string() + ": " + reason);
        }
        written += static_cast<std::size_t>(n);
    }
    const bool synced = ::fsync(fd) == 0;
    // Saved before close can change errno; when the sync worked, the message below takes close's
    // own error instead.
    const std::string reason = synced ? std::string() : system_reason();
    const bool closed = ::close(fd) == 0;  // always closed, also after a failed sync
    if (!synced || !closed) {
        throw std::runtime_error("写入失败 " + tmp.string() + ": " +
                                 (synced ? system_reason() : reason));
    }
}
#else
void write_and_sync(const fs::path& tmp, const std::string& content) {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.flush();
    if (!out) {
        throw std::runtime_error("无法写入 " + tmp.string());
    }
}
#endif

}  // namespace

void write_file_atomically(const fs::path& path, const std::string& content) {
    const fs::path tmp = temporary_sibling(path);
    try {
        write_and_sync(tmp, content);
        fs::rename(tmp, path);
    } catch (const fs::filesystem_error& e) {
        // The error_code overload does not throw, so a failed cleanup cannot hide the first error.
        std::error_code ignored;
        fs::remove(tmp, ignored);
        throw std::runtime_error(e.what());
    } catch (...) {
        std::error_code ignored;
        fs::remove(tmp, ignored);
        throw;
    }
}

// For "a.json" this removes "a.json.tmp-12" but keeps "a.json.tmp-12b" and a bare "a.json.tmp-". A
// temporary still being written matches too, so run this only while no save to the same path is
// under way. A folder that cannot be listed ends the loop.
int remove_stale_temporaries(const fs::path& path) {
    const std::string prefix = path.filename().string() + ".tmp-";
    fs::path folder = path.parent_path();
    // A bare file name has an empty parent path, which cannot be listed.
    if (folder.empty()) folder = ".";
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const bool digits_only =
            name.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
        std::error_code type_ec;
        if (!digits_only || !it->is_regular_file(type_ec)) continue;
        std::error_code remove_ec;
        if (fs::remove(it->path(), remove_ec)) ++removed;
    }
    return removed;
}

// An absent file gives nullopt, an empty one an empty string, so callers can tell the two apart.
std::optional<std::string> read_file_if_exists(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("无法读取 " + path.string() + ": " + system_reason());
    }
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) {
        throw std::runtime_error("读取失败 " + path.string());
    }
    return content.str();
}

}  // namespace settings
