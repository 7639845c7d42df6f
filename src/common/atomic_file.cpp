/*
 * Writes files through a temporary sibling and a rename, clears up siblings left behind, and reads
 * whole files back. The writer and the cleanup share one naming pattern, the file name plus
 * ".tmp-" and digits, so a change to one must be made in the other. Write errors from the system
 * are turned into a FileError with a short message and separate details, while the cleanup
 * collects error codes and carries on without reporting them.
 */
#include "common/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "common/file_error.h"
#include "platform/durable_file.h"

namespace common {
namespace {

namespace fs = std::filesystem;

// u8string() yields char8_t, so the bytes are copied unchanged into a plain string.
std::string utf8_name(const fs::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

// Staying in the target's folder keeps the rename within one file system, and the random number
// keeps concurrent writers from sharing a name.
fs::path temporary_sibling(const fs::path& path) {
    std::random_device random;
    fs::path tmp = path;
    tmp += ".tmp-" + std::to_string(random());
    return tmp;
}

}  // namespace

void write_file_atomically(const fs::path& path, const std::string& content) {
    const fs::path tmp = temporary_sibling(path);
    const auto fail = [&](std::error_code code, const std::string& details) {
        std::error_code ignored;
        // A failed removal is ignored so that the caller still sees the first error.
        fs::remove(tmp, ignored);
        throw FileError("无法写入 " + utf8_name(path.filename()) + "：" + system_reason_text(code),
                        details);
    };
    try {
        platform::write_new_file_durably(tmp, content);
        // The rename must follow the durable write; the other way round, a crash could leave the
        // target incomplete.
        fs::rename(tmp, path);
    } catch (const fs::filesystem_error& e) {
        fail(e.code(), e.what());
    } catch (const std::system_error& e) {
        fail(e.code(), e.what());
    }
}

int remove_stale_temporaries(const fs::path& path) {
    const std::string prefix = path.filename().string() + ".tmp-";
    fs::path folder = path.parent_path();
    // A bare file name has an empty parent path, which cannot be listed, so the current folder is
    // used.
    if (folder.empty()) folder = ".";
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // For "a.txt", "a.txt.tmp-123" is a candidate; "a.txt.tmp-" has no digits and
        // "a.txt.tmp-12b" fails the digit test below.
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const bool digits_only =
            name.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
        std::error_code type_ec;
        if (!digits_only || !it->is_regular_file(type_ec)) continue;
        std::error_code remove_ec;
        // The separate error code leaves ec alone, so one file that cannot be removed does not end
        // the loop.
        if (fs::remove(it->path(), remove_ec)) ++removed;
    }
    return removed;
}

std::optional<std::string> read_file_if_exists(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        return std::nullopt;
    }
    // Binary mode keeps line endings as they are stored.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        const std::error_code code(errno, std::generic_category());
        throw FileError("无法读取 " + utf8_name(path.filename()) + "：" + system_reason_text(code),
                        utf8_name(path) + ": " + code.message());
    }
    std::ostringstream content;
    // An empty file sets the fail bit on content, not on the input stream, and so comes back as an
    // empty string, distinct from nullopt.
    content << in.rdbuf();
    if (in.bad()) {
        throw FileError("无法读取 " + utf8_name(path.filename()) + "：磁盘读写出错",
                        utf8_name(path));
    }
    return content.str();
}

}  // namespace common
