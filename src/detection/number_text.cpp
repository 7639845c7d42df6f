/*
 * Turns text into numbers along one path: surrounding blanks are cut, one leading plus is dropped,
 * and std::from_chars must then consume all the rest. Failures end in a NumberTextError that
 * quotes the text as it was passed in, blanks included. parse_int narrows the result of
 * parse_whole_number.
 */
#include "detection/number_text.h"

#include <charconv>
#include <limits>
#include <string>
#include <system_error>

namespace detection {
namespace {

std::string_view trim_blanks(std::string_view text) {
    constexpr std::string_view BLANKS = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(BLANKS);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(BLANKS);
    // For " 42 " first is 1 and last is 2, so the length is 2 - 1 + 1 = 2.
    return text.substr(first, last - first + 1);
}

// from_chars takes no '+'; a '+' directly before the digits is accepted here.
std::string_view without_plus(std::string_view text) {
    // "+5" becomes "5", but "+-5" keeps its plus so that from_chars rejects it instead of reading
    // -5.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') {
        return text.substr(1);
    }
    return text;
}

[[noreturn]] void throw_not_whole(std::string_view text) {
    throw NumberTextError("'" + std::string(text) + "' 不是整数");
}

}  // namespace

long long parse_whole_number(std::string_view text) {
    const std::string_view digits = without_plus(trim_blanks(text));
    long long value = 0;
    const char* end = digits.data() + digits.size();
    const auto [ptr, error] = std::from_chars(digits.data(), end, value);
    // from_chars stops at the first character it cannot use, so "12px" yields 12 and is refused
    // only by ptr != end. A value beyond long long is refused here too.
    if (digits.empty() || error != std::errc() || ptr != end) throw_not_whole(text);
    return value;
}

int parse_int(std::string_view text) {
    const long long value = parse_whole_number(text);
    // Compared while still a long long: once cast, an oversized value could no longer be told from
    // a valid one.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        throw NumberTextError("'" + std::string(text) + "' 超出范围");
    }
    return static_cast<int>(value);
}

double parse_decimal(std::string_view text) {
    const std::string_view digits = without_plus(trim_blanks(text));
    double value = 0.0;
    const char* end = digits.data() + digits.size();
    // from_chars ignores the locale: "1.5" always reads as 1.5, while "1,5" stops at the comma and
    // fails the end check.
    const auto [ptr, error] = std::from_chars(digits.data(), end, value);
    if (digits.empty() || error != std::errc() || ptr != end) {
        throw NumberTextError("'" + std::string(text) + "' 不是数字");
    }
    return value;
}

}  // namespace detection
