/*
 * Turns threshold text into a number, moves it and formats it again, so a stepped value comes back
 * in the shortest three-decimal form.
 */
#include "app/threshold_steps.h"

#include <algorithm>
#include <cstdio>

#include "common/number_text.h"

namespace app {

std::string format_threshold(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", value);
    std::string text(buffer);
    if (text.find('.') != std::string::npos) {
        // The search stops at the point at the latest, so zeros before it survive: "10.000"
        // becomes "10." and then "10".
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') {
            text.pop_back();
        }
    }
    return text;
}

std::optional<std::string> step_threshold(std::string_view text, double delta) {
    const auto value = common::parse_decimal(text);
    if (!value) {
        return std::nullopt;
    }
    // From "0.995" a step of 0.01 gives 1.005, clamped to 1 and written "1".
    return format_threshold(
        std::clamp(*value + delta, settings::Threshold::MIN, settings::Threshold::MAX));
}

bool is_valid_threshold(std::string_view text) {
    return settings::Threshold::is_valid(text);
}

}  // namespace app
