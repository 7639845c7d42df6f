#pragma once

#include "detection/pipeline_records.h"
#include "settings/settings_state.h"

namespace detection {

// The four region texts as whole numbers; throws NumberTextError naming the
// text that is no whole number.
Region read_region(const settings::RegionTexts& texts);

}  // namespace detection
