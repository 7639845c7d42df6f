/*
 * Gives fixed font choices: emoji by family name alone, symbols with a file path.
 */
#include "platform/system_fonts.h"

namespace platform {

std::string emoji_font_family() {
    return "Segoe UI Emoji";
}

std::optional<BundledFont> bundled_symbol_font() {
    return BundledFont{"Symbola", "fonts/Symbola.ttf"};
}

}  // namespace platform
