#pragma once

#include <optional>
#include <string_view>

namespace template_scaler {

// Reads a whole number from user-typed UTF-8 text: surrounding spaces (also the
// ideographic and no-break space), an optional + or -, then decimal digits,
// ASCII or full-width as typed with a Chinese input method, optionally grouped
// by single underscores ("1_920"). Anything else, and numbers beyond the range
// of long long, give nothing.
std::optional<long long> parse_whole_number(std::string_view text);

}  // namespace template_scaler
