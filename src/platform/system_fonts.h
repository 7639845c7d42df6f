#pragma once

#include <optional>
#include <string>

namespace platform {

// The system's colour emoji face. Windows has Segoe UI Emoji; asking GDI for
// Noto Color Emoji there (a bitmap-table font that Wine exposes from the host)
// crashes Qt's font loading, so that face is named only where it is the
// system's.
std::string emoji_font_family();

// A face the program ships beside itself and loads at start, with the emoji
// our texts use: on Windows a monochrome face in the zip's fonts/ folder,
// which holds those glyphs where Segoe UI Emoji is missing (Wine, Proton), so
// the window's fonts never fall back through the host's fonts to a colour
// bitmap face. None where the system's faces are enough.
struct BundledFont {
    std::string family;
    std::string file_beside_program;  // relative to the program's folder
};
std::optional<BundledFont> bundled_symbol_font();

}  // namespace platform
