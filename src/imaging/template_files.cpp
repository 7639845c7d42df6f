/*
 * Loads template files with a specific reason for each failure, and replaces them without losing
 * the previous one. Loading goes from cheap checks to costly ones: file type, file length, the
 * size stated in the header, then the decode. Saving first copies an existing file to an unused
 * backup name and then writes the new image, so a failed backup stops the save while the old
 * template is still in place. The cleanup recognises interrupted writes by name, and backups also
 * by their zero length.
 */
#include "imaging/template_files.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "common/atomic_file.h"
#include "common/file_error.h"
#include "common/time_stamp.h"
#include "imaging/image_file_writer.h"
#include "imaging/image_loader.h"
#include "imaging/template_paths.h"

namespace imaging {
namespace {

namespace fs = std::filesystem;

// Appends to the whole name instead of replacing the extension: "1k.png" with ".bak" becomes
// "1k.png.bak".
fs::path with_suffix(const fs::path& file, const std::string& suffix) {
    fs::path named = file;
    named += path_from_utf8(suffix);
    return named;
}

// A name is free only when nothing at all is there; a link or an entry that
// cannot be examined counts as taken.
bool is_taken(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    // Looking up an absent entry can itself set ec, so after an error the status type decides:
    // not_found means free, anything else taken. symlink_status does not follow links, so a
    // dangling link is still seen as an entry.
    return ec ? status.type() != fs::file_type::not_found : fs::exists(status);
}

std::optional<std::vector<unsigned char>> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

}  // namespace

TemplateLoad load_template(const fs::path& path) {
    try {
        std::error_code ec;
        const fs::file_status status = fs::status(path, ec);
        // Must come before the regular-file test, which a missing path would also fail and so be
        // reported as not_a_file.
        if (status.type() == fs::file_type::not_found) return TemplateLoadFailure::missing_file;
        if (!fs::is_regular_file(status)) return TemplateLoadFailure::not_a_file;
        // Even an uncompressed 8K bitmap is below this.
        constexpr std::uintmax_t MAX_FILE_BYTES = 256u << 20;
        // A failed size query does not end the load; the read below then decides.
        if (const auto size = fs::file_size(path, ec); !ec && size > MAX_FILE_BYTES) {
            return TemplateLoadFailure::too_large;
        }
        const auto bytes = read_bytes(path);
        if (!bytes) return TemplateLoadFailure::unreadable;
        if (bytes->empty()) return TemplateLoadFailure::empty_file;
        // Size limits apply only to files with a colour header, so a 4x4 grey PNG is reported as
        // not_colour_image, not too_small. The limits are inclusive and not interchangeable:
        // 7680x4320 passes, while 4320x7680 is too_large because of its height.
        if (const auto claimed = image_header_size(*bytes);
            claimed && looks_like_colour_image(*bytes)) {
            if (claimed->width < MIN_TEMPLATE_SIDE_PX || claimed->height < MIN_TEMPLATE_SIDE_PX) {
                return TemplateLoadFailure::too_small;
            }
            if (claimed->width > MAX_TEMPLATE_WIDTH_PX ||
                claimed->height > MAX_TEMPLATE_HEIGHT_PX) {
                return TemplateLoadFailure::too_large;
            }
        }
        if (std::optional<cv::Mat> image = decode_colour_image(*bytes)) return *std::move(image);
        // The decode has failed here, and the header tells why: a file that starts like a colour
        // image is damaged inside, anything else is the wrong kind.
        return looks_like_colour_image(*bytes) ? TemplateLoadFailure::unreadable
                                               : TemplateLoadFailure::not_colour_image;
    } catch (const std::exception&) {
        // Running out of memory also ends here, since std::bad_alloc is a std::exception.
        return TemplateLoadFailure::unreadable;
    }
}

std::string template_load_failure_text(TemplateLoadFailure failure) {
    switch (failure) {
        case TemplateLoadFailure::missing_file:
            return "模板文件不存在";
        case TemplateLoadFailure::not_a_file:
            return "这个路径是文件夹，不是图片文件";
        case TemplateLoadFailure::empty_file:
            return "模板文件是空的（0 字节），可能保存时被中断";
        case TemplateLoadFailure::unreadable:
            return "无法读取或解码模板文件（文件可能不完整或已损坏）";
        case TemplateLoadFailure::not_colour_image:
            return "模板不是彩色的PNG、JPEG或BMP图片";
        case TemplateLoadFailure::too_small:
            return "模板太小（每边至少" + std::to_string(MIN_TEMPLATE_SIDE_PX) +
                   "像素），请重新截取能量条模板";
        case TemplateLoadFailure::too_large:
            return "模板太大（最大" + std::to_string(MAX_TEMPLATE_WIDTH_PX) + "x" +
                   std::to_string(MAX_TEMPLATE_HEIGHT_PX) + "像素），请重新截取能量条模板";
    }
    return "无法读取或解码模板文件";
}

fs::path free_backup_name(const fs::path& file) {
    const fs::path plain = with_suffix(file, ".bak");
    if (!is_taken(plain)) return plain;
    const std::string stamp = common::local_time_stamp();
    fs::path stamped = with_suffix(file, "." + stamp + ".bak");
    // The stamp is taken once, so only the counter changes between tries; it starts at 2 because
    // the name without a number counts as the first.
    for (int counter = 2; is_taken(stamped); ++counter) {
        stamped = with_suffix(file, "." + stamp + "-" + std::to_string(counter) + ".bak");
    }
    return stamped;
}

std::optional<fs::path> save_template_file(const fs::path& path, const cv::Mat& bgr_image) {
    std::error_code error;
    // A bare file name has an empty parent, so there is no folder to create.
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path(), error);
        // Only the error code is tested, because create_directories also returns false when the
        // folder already exists.
        if (error) {
            throw common::FileError("无法创建文件夹 " + utf8_text(path.parent_path()) + "：" +
                                        common::system_reason_text(error),
                                    error.message());
        }
    }
    std::optional<fs::path> backup;
    if (fs::exists(path, error)) {
        const fs::path bak = free_backup_name(path);
        // Written whole or not at all: a kill during the backup never leaves
        // an empty or cut-off file under the backup's name.
        const std::optional<std::string> bytes = common::read_file_if_exists(path);
        try {
            common::write_file_atomically(bak, bytes.value_or(std::string()));
        } catch (const common::FileError& e) {
            // Rethrown with the template's name in front, keeping the original details, so the
            // player learns that the backup failed and not the new image.
            throw common::FileError(
                "无法备份原模板 " + utf8_text(path.filename()) + "，" + e.what(), e.details());
        }
        backup = bak;
    }
    write_image_file(path, bgr_image);
    return backup;
}

int remove_template_leftovers(const fs::path& folder) {
    int removed = 0;
    std::error_code ec;
    // A folder that cannot be opened sets ec and gives 0. ec controls the loop, so the checks on
    // single entries use their own error codes and one bad entry does not end the scan.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        if (!it->is_regular_file(type_ec)) continue;
        const fs::path& file = it->path();
        const std::string name = utf8_text(file.filename());
        const std::size_t tmp = name.rfind(".tmp-");
        // The 5 is the length of ".tmp-", and at least one digit must follow, with nothing after
        // the digits: "1k.png.tmp-4711" matches, "1k.png.tmp-" and "1k.png.tmp-12a" do not.
        const bool temporary = tmp != std::string::npos && tmp + 5 < name.size() &&
                               name.find_first_not_of("0123456789", tmp + 5) == std::string::npos;
        const bool partial = name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0;
        std::error_code size_ec;
        // The size is queried last, so only names ending in ".bak" cost a lookup, and a backup
        // whose size cannot be read is kept.
        const bool empty_backup = name.size() > 4 &&
                                  name.compare(name.size() - 4, 4, ".bak") == 0 &&
                                  fs::file_size(file, size_ec) == 0 && !size_ec;
        if (!temporary && !partial && !empty_backup) continue;
        std::error_code remove_ec;
        if (fs::remove(file, remove_ec)) ++removed;
    }
    return removed;
}

}  // namespace imaging
