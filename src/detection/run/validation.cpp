/*
 * Parses the settings' texts one by one and stops at the first that cannot be used, giving its
 * message or nullopt. A parse failure comes out of read_field through `fault`, which has to be
 * tested before the returned value is used; validate_inputs shows the message through the view.
 */
#include "detection/run/validation.h"

#include <optional>
#include <string>

#include "detection/required_number.h"
#include "settings/threshold.h"

namespace detection {
namespace {

// Reads one text; a text that is no number becomes the fault message, naming
// the field and the value.
template <typename Parse>
auto read_field(const char* field_name, const std::string& text, Parse parse,
                std::optional<std::string>& fault) -> decltype(parse(text)) {
    try {
        return parse(text);
    } catch (const NumberTextError& unreadable) {
        fault = std::string(field_name) + ": " + unreadable.what();
        // Only a filler value. For a width of "abc" it is 0, and without the caller's test of
        // `fault` the size check would report the wrong message.
        return {};
    }
}

}  // namespace

std::optional<std::string> region_fault(const settings::RegionTexts& region) {
    std::optional<std::string> fault;
    read_field("区域 x", region.x, required_int, fault);
    if (fault) return fault;
    read_field("区域 y", region.y, required_int, fault);
    if (fault) return fault;
    const int width = read_field("区域宽度", region.width, required_int, fault);
    if (fault) return fault;
    const int height = read_field("区域高度", region.height, required_int, fault);
    if (fault) return fault;
    // A width of 1 passes, 0 does not. x and y only have to parse: their sign is not checked here.
    if (width <= 0 || height <= 0) return "宽度和高度必须大于0";
    return std::nullopt;
}

std::optional<std::string> input_fault(const settings::SettingsState& settings) {
    std::optional<std::string> fault;
    read_field("阈值", settings.threshold, required_decimal, fault);
    if (fault) return fault;
    // A number, but outside the range (NaN included).
    if (!settings::Threshold::is_valid(settings.threshold)) {
        return settings::Threshold::OUT_OF_RANGE_TEXT;
    }
    if (auto region = region_fault(settings.region)) return region;
    const double key_interval =
        read_field("按键间隔", settings.key_interval, required_decimal, fault);
    if (fault) return fault;
    // Negated rather than written as `< 0.0` so that NaN, which fails every ordered comparison, is
    // refused too; 0 passes.
    if (!(key_interval >= 0.0)) return "按键间隔时间不能为负数";
    return std::nullopt;
}

bool validate_inputs(const settings::SettingsState& settings, DetectionView& view) {
    const std::optional<std::string> fault = input_fault(settings);
    if (!fault) return true;
    view.show_input_error(*fault);
    return false;
}

}  // namespace detection
