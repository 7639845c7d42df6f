#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace imaging {

// A game resolution's place in the settings file's `template_path` array
// (GAME_RESOLUTIONS: "1k" 0, "2k" 1, "4k" 2); nothing for another text.
std::optional<std::size_t> template_path_index(const std::string& resolution);

// The template path of a resolution when the settings name none
// (GAME_RESOLUTIONS: "model/1k.png", ...); nothing for an unknown resolution.
std::optional<std::string> default_template_path(const std::string& resolution);

// The path a resolution's template is at: `configured` (the settings file's
// entry for it, already read) when there is one, otherwise the default.
// Nothing for an unknown resolution.
std::optional<std::string> template_path_for(const std::optional<std::string>& configured,
                                             const std::string& resolution);

// A UTF-8 path text as a path, a path as UTF-8 text, and a path's last
// component as UTF-8: without loss on any OS (std::string holds UTF-8 here).
std::filesystem::path path_from_utf8(std::string_view text);
std::string utf8_text(const std::filesystem::path& path);
std::string utf8_file_name(const std::filesystem::path& path);

}  // namespace imaging
