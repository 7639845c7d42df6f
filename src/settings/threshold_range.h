#pragma once

#include <optional>
#include <string_view>

#include "common/number_text.h"

namespace settings {

// The thresholds a run accepts: a match score from 0.1 (almost anything) to
// 1.0 (only the template's exact picture).
inline constexpr double MIN_THRESHOLD = 0.1;
inline constexpr double MAX_THRESHOLD = 1.0;
// The threshold of a fresh start, as the settings file keeps it, and its value.
inline constexpr const char* DEFAULT_THRESHOLD_TEXT = "0.90";
inline constexpr double DEFAULT_THRESHOLD = 0.90;

// The value of a threshold text within MIN_THRESHOLD..MAX_THRESHOLD; nothing
// for any other text.
inline std::optional<double> threshold_value_of(std::string_view text) {
    const std::optional<double> value = common::parse_decimal(text);
    if (!value || *value < MIN_THRESHOLD || *value > MAX_THRESHOLD) return std::nullopt;
    return value;
}

}  // namespace settings
