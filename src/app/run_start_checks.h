#pragma once

#include <optional>

#include <QString>

#include "app/gui_services.h"
#include "region/qt/region_tools.h"

namespace app {

// Checks made on the GUI thread before a detection run starts.
// Why the region is not wholly on the desktop, as the window says it; nothing
// when it is (or when the monitors cannot be listed: the grab then says it).
std::optional<QString> region_outside_desktop(const region::RegionTexts& texts,
                                              const GuiServices& services);

}  // namespace app
