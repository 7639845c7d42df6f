#include "platform/system_fonts.h"

namespace platform {

std::string emoji_font_family() {
    return "Noto Color Emoji";
}

std::optional<BundledFont> bundled_symbol_font() {
    return std::nullopt;
}

}  // namespace platform
