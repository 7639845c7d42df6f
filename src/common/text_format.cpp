#include "common/text_format.h"

#include <cstdio>

namespace common {

std::string format_fixed(double value, int decimals) {
    char buffer[64];
    const int written = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return std::string(buffer, written > 0 ? static_cast<std::size_t>(written) : 0);
}

std::string describe_failure(const std::exception& failure) {
    std::string text = failure.what();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

std::string failure_with_details(std::string_view prefix, const std::exception& failure,
                                 std::string_view where) {
    std::string text(prefix);
    text += describe_failure(failure);
    text += "\n位置: ";
    text += where;
    return text;
}

}  // namespace common
