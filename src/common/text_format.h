#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace common {

// The number with exactly `decimals` digits after the point ("0.20", "103.4").
std::string format_fixed(double value, int decimals);

// {e} of a console or status line: the failure's own text, without the
// trailing line break that OpenCV puts at the end of its messages.
std::string describe_failure(const std::exception& failure);

// "{prefix}{e}" followed by a line break and the details of a failure that
// ended a thread: where it happened.
std::string failure_with_details(std::string_view prefix, const std::exception& failure,
                                 std::string_view where);

}  // namespace common
