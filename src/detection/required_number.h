#pragma once

#include <stdexcept>
#include <string_view>

namespace detection {

// A text that the user edits (threshold, region, worker count, key interval)
// could not be read as the number that its use needs. The message names the text.
class NumberTextError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reads a whole decimal number; surrounding blanks and a leading sign are allowed.
// Throws NumberTextError for anything else (including "1.0" and the empty text).
long long required_whole_number(std::string_view text);

// The same, range-checked for an int.
int required_int(std::string_view text);

// Reads a decimal number ("0.9", "1", "-0.5", "1e-1"); throws NumberTextError.
double required_decimal(std::string_view text);

}  // namespace detection
