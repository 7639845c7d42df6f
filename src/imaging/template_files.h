#pragma once

// Template files have one owner: where each resolution's template lives
// (template_paths.h), how one is scaled from the 1K template
// (template_scaling.h), and, here, how one is loaded and saved. Everything
// that reads or writes a template file goes through these functions.

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include <opencv2/core.hpp>

namespace imaging {

// Why a template file did not load.
enum class TemplateLoadFailure {
    missing_file,      // no file at the path
    not_a_file,        // a folder (or another non-file) at the path
    empty_file,        // a file of 0 bytes (a save that was cut off)
    unreadable,        // the bytes could not be read, or the image inside is damaged
    not_colour_image,  // not a colour PNG, JPEG or BMP (another format, grey, palette)
    too_small,         // a side below MIN_TEMPLATE_SIDE_PX: it would match anything
    too_large,         // a side beyond the largest screen (MAX_TEMPLATE_WIDTH/HEIGHT_PX)
};

// A meter template is at least 8 x 8 pixels: smaller ones hold too few pixels
// to tell the meter from any other part of the picture.
inline constexpr int MIN_TEMPLATE_SIDE_PX = 8;
// And at most a whole 8K screen, the largest region a screen gives.
inline constexpr int MAX_TEMPLATE_WIDTH_PX = 7680;
inline constexpr int MAX_TEMPLATE_HEIGHT_PX = 4320;

// Either the template (3-channel BGR, as cv2_imread gives it) or the reason.
using TemplateLoad = std::variant<cv::Mat, TemplateLoadFailure>;

// Loads a template file by cv2_imread's rule, saying why when it does not
// load. The size is checked from the file's header before decoding, so a
// file claiming a huge image costs no memory. Never throws.
TemplateLoad load_template(const std::filesystem::path& path);

// The reason as one line of text for the player.
std::string template_load_failure_text(TemplateLoadFailure failure);

// The name an existing file is kept under before it is replaced:
// "<file>.bak", or "<file>.<YYYYMMDD-HHMMSS>.bak" when that is taken, with
// "-2", "-3" … after the time when that is taken too. Never a name in use, so
// every earlier backup stays.
std::filesystem::path free_backup_name(const std::filesystem::path& file);

// Stores an image as a template file: the folder is created when missing, a
// file already there is first copied to free_backup_name(path), and the image
// is written through a temporary file and a rename (write_image_file), in the
// format of the path's extension. The backup is written the same way. Returns the backup's path
// when one was made. Throws std::runtime_error on any failure; the file in place is then unchanged.
std::optional<std::filesystem::path> save_template_file(const std::filesystem::path& path,
                                                        const cv::Mat& bgr_image);

// Removes what writes killed before they ended left in a template folder:
// temporary files ("<file>.tmp-<digits>"), partial files of older versions
// ("<file>.part") and empty backups ("*.bak" of 0 bytes). None of them can be
// the player's only copy of anything: the file they were for is whole. Files
// that cannot be removed stay. Returns how many were removed.
int remove_template_leftovers(const std::filesystem::path& folder);

}  // namespace imaging
