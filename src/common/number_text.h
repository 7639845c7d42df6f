#pragma once

#include <optional>
#include <string_view>

namespace common {

// Reads a text the user typed as a decimal number: surrounding white space and
// one leading sign are allowed, anything else must be part of the number.
// Infinite and not-a-number values do not count as numbers.
std::optional<double> parse_decimal(std::string_view text);

// Reads a whole number (a text such as "12" or " -3 "); decimals do not count.
std::optional<long long> parse_integer(std::string_view text);

}  // namespace common
