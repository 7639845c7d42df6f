#include "common/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace common {
namespace {

constexpr std::string_view ASCII_WHITE_SPACE = " \t\r\n\f\v";
constexpr std::string_view IDEOGRAPHIC_SPACE = "\u3000";
constexpr std::string_view NO_BREAK_SPACE = "\u00a0";
// Full-width digits U+FF10 to U+FF19 are EF BC 90 to EF BC 99 in UTF-8.
constexpr std::string_view FULL_WIDTH_DIGIT_PREFIX = "\xef\xbc";
constexpr unsigned char FULL_WIDTH_ZERO_LAST_BYTE = 0x90;
constexpr int DECIMAL_BASE = 10;

bool is_ascii_space(char c) {
    return ASCII_WHITE_SPACE.find(c) != std::string_view::npos;
}

// Length of the space at the front of `text`, or 0.
std::size_t leading_space(std::string_view text, DigitForms forms) {
    if (!text.empty() && is_ascii_space(text.front())) return 1;
    if (forms == DigitForms::AsciiOnly) return 0;
    if (text.starts_with(IDEOGRAPHIC_SPACE)) return IDEOGRAPHIC_SPACE.size();
    if (text.starts_with(NO_BREAK_SPACE)) return NO_BREAK_SPACE.size();
    return 0;
}

std::size_t trailing_space(std::string_view text, DigitForms forms) {
    if (!text.empty() && is_ascii_space(text.back())) return 1;
    if (forms == DigitForms::AsciiOnly) return 0;
    if (text.ends_with(IDEOGRAPHIC_SPACE)) return IDEOGRAPHIC_SPACE.size();
    if (text.ends_with(NO_BREAK_SPACE)) return NO_BREAK_SPACE.size();
    return 0;
}

std::string_view trimmed(std::string_view text, DigitForms forms) {
    while (std::size_t n = leading_space(text, forms)) text.remove_prefix(n);
    while (std::size_t n = trailing_space(text, forms)) text.remove_suffix(n);
    return text;
}

// Reads one digit at the front of `text`, removing it; nothing if none is there.
std::optional<int> take_digit(std::string_view& text, DigitForms forms) {
    if (!text.empty() && text.front() >= '0' && text.front() <= '9') {
        const int digit = text.front() - '0';
        text.remove_prefix(1);
        return digit;
    }
    if (forms == DigitForms::AlsoFullWidth && text.size() >= 3 &&
        text.starts_with(FULL_WIDTH_DIGIT_PREFIX)) {
        const auto last = static_cast<unsigned char>(text[2]);
        if (last >= FULL_WIDTH_ZERO_LAST_BYTE && last < FULL_WIDTH_ZERO_LAST_BYTE + DECIMAL_BASE) {
            text.remove_prefix(3);
            return last - FULL_WIDTH_ZERO_LAST_BYTE;
        }
    }
    return std::nullopt;
}

// from_chars takes '-' but not '+'.
std::string_view drop_plus(std::string_view text) {
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') {
        text.remove_prefix(1);
    }
    return text;
}

}  // namespace

std::optional<long long> parse_whole_number(std::string_view text, DigitForms forms) {
    text = trimmed(text, forms);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Accumulated as a negative number, which also reaches the lowest value.
    constexpr long long LOWEST = std::numeric_limits<long long>::min();
    long long value = 0;
    bool after_digit = false;
    while (!text.empty()) {
        if (forms == DigitForms::AlsoFullWidth && text.front() == '_') {
            if (!after_digit) return std::nullopt;
            text.remove_prefix(1);
            after_digit = false;
            continue;
        }
        const std::optional<int> digit = take_digit(text, forms);
        if (!digit) return std::nullopt;
        if (value < (LOWEST + *digit) / DECIMAL_BASE) return std::nullopt;
        value = value * DECIMAL_BASE - *digit;
        after_digit = true;
    }
    if (!after_digit) return std::nullopt;  // empty, sign only, or trailing underscore
    if (negative) return value;
    if (value == LOWEST) return std::nullopt;
    return -value;
}

std::optional<double> parse_decimal(std::string_view text) {
    const std::string_view number = drop_plus(trimmed(text, DigitForms::AsciiOnly));
    if (number.empty()) {
        return std::nullopt;
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace common
