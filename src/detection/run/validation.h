#pragma once

#include <optional>
#include <string>

#include "detection/detection_view.h"
#include "settings/settings_state.h"

namespace detection {

// The first fault of threshold, region and key interval, in that order, in
// the words of the "输入错误" dialog; nothing when every value can be used.
std::optional<std::string> input_fault(const settings::SettingsState& settings);

// The fault of the region texts alone (x, y, width, height).
std::optional<std::string> region_fault(const settings::RegionTexts& region);

// Checks threshold, region and key interval, in that order. On the first fault
// shows the "输入错误" dialog (blocking the calling thread until it is
// dismissed) and returns false.
bool validate_inputs(const settings::SettingsState& settings, DetectionView& view);

}  // namespace detection
