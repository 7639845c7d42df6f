#include "detection/required_number.h"

#include <limits>
#include <string>

#include "common/number_text.h"

namespace detection {

long long required_whole_number(std::string_view text) {
    const auto value = common::parse_whole_number(text);
    if (!value) throw NumberTextError("'" + std::string(text) + "' 不是整数");
    return *value;
}

int required_int(std::string_view text) {
    const long long value = required_whole_number(text);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        throw NumberTextError("'" + std::string(text) + "' 超出范围");
    }
    return static_cast<int>(value);
}

double required_decimal(std::string_view text) {
    const auto value = common::parse_decimal(text);
    if (!value) throw NumberTextError("'" + std::string(text) + "' 不是数字");
    return *value;
}

}  // namespace detection
