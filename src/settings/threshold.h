#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/number_text.h"

namespace settings {

// A threshold a run accepts: a match score from 0.1 (almost anything) to 1.0
// (only the template's exact picture), together with the text the entry and
// the files keep for it ("0.90"). Made only from a text that reads as such a
// number, so a Threshold is always one a run can use.
class Threshold {
  public:
    static constexpr double MIN = 0.1;
    static constexpr double MAX = 1.0;

    // The threshold of a fresh start, as the settings file keeps it.
    static constexpr const char* FRESH_START_TEXT = "0.90";
    static Threshold fresh_start() { return *of_text(FRESH_START_TEXT); }
    // What a start refused for a threshold out of range says.
    static constexpr const char* OUT_OF_RANGE_TEXT = "阈值必须在0.1到1.0之间";

    // The threshold `text` says; nothing for a text that is no number, or one
    // outside MIN..MAX (NaN included).
    static std::optional<Threshold> of_text(std::string_view text) {
        const std::optional<double> value = common::parse_decimal(text);
        if (!value || !(*value >= MIN && *value <= MAX)) return std::nullopt;
        return Threshold(std::string(text), *value);
    }
    static bool is_valid(std::string_view text) { return of_text(text).has_value(); }

    double value() const { return value_; }
    const std::string& text() const { return text_; }

    bool operator==(const Threshold&) const = default;

  private:
    Threshold(std::string text, double value) : text_(std::move(text)), value_(value) {}

    std::string text_;
    double value_;
};

}  // namespace settings
