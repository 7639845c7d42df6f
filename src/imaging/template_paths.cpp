/*
 * Finds a resolution's template path, where a configured path wins over the built-in default, and
 * converts between paths and UTF-8 text.
 */
#include "imaging/template_paths.h"

#include "imaging/game_resolution.h"

namespace imaging {

// Names match exactly: "2k" gives 1, "2K" gives nothing.
std::optional<std::size_t> template_path_index(const std::string& resolution) {
    const auto known = game_resolution(resolution);
    if (!known) return std::nullopt;
    return known->index;
}

std::optional<std::string> default_template_path(const std::string& resolution) {
    const auto known = game_resolution(resolution);
    if (!known) return std::nullopt;
    return std::string(known->default_template_path);
}

std::optional<std::string> template_path_for(const std::optional<std::string>& configured,
                                             const std::string& resolution) {
    // An unknown resolution gives nothing even when a path is configured.
    if (!template_path_index(resolution)) return std::nullopt;
    if (configured) return configured;
    return default_template_path(resolution);
}

std::filesystem::path path_from_utf8(std::string_view text) {
    // A char8_t string is read as UTF-8 on every platform; plain char would be taken in the native
    // narrow encoding, which can garble Chinese names on Windows.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string utf8_text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

std::string utf8_file_name(const std::filesystem::path& path) {
    return utf8_text(path.filename());
}

}  // namespace imaging
