#pragma once

#include "platform/desktop_rect.h"
#include "settings/settings_state.h"

namespace detection {

// The four region texts as whole numbers; throws NumberTextError naming the
// text that is no whole number.
platform::DesktopRect read_region(const settings::RegionTexts& texts);

}  // namespace detection
