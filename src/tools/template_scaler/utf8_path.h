#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace template_scaler {

// Paths and UTF-8 text, without loss on any OS (std::string holds UTF-8 here).
inline std::string utf8_text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

inline std::filesystem::path path_from_utf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace template_scaler
