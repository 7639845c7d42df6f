#pragma once

#include <optional>
#include <string_view>

namespace common {

// Which digits and spaces a whole number may be typed with.
enum class DigitForms {
    // ASCII digits; white space is ASCII white space. For texts kept in files
    // and fields that are compared as written (region, worker count).
    AsciiOnly,
    // Also what a Chinese input method types: full-width digits (U+FF10 to
    // U+FF19), ideographic and no-break spaces around the number, and digits
    // grouped by single underscores ("1_920"). For sizes the user types by hand.
    AlsoFullWidth,
};

// Reads a whole number from UTF-8 text: surrounding white space, at most one
// leading + or -, then decimal digits and nothing else. Decimals ("12.0"),
// exponents, hexadecimal, inner spaces and numbers beyond the range of
// long long give nothing. `forms` widens the digits and spaces (see above).
std::optional<long long> parse_whole_number(std::string_view text,
                                            DigitForms forms = DigitForms::AsciiOnly);

// Reads a text the user typed as a decimal number ("0.9", "1", "-0.5", "1e-1"):
// surrounding ASCII white space and one leading sign are allowed, anything else
// must be part of the number. Infinite and not-a-number values do not count.
std::optional<double> parse_decimal(std::string_view text);

}  // namespace common
