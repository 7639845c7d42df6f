#pragma once

#include <functional>
#include <optional>

#include <QString>

#include "app/gui_services.h"
#include "region/qt/region_tools.h"

namespace app {

// Checks made on the GUI thread before a detection run starts. A region that
// is not wholly on the desktop would fail every grab of the run; it is refused
// once, with the reason on the console, in the status text and in an "输入错误"
// dialog. Returns true when the run must not start.
// Why the region is not wholly on the desktop, as the window says it; nothing
// when it is (or when the monitors cannot be listed: the grab then says it).
std::optional<QString> region_outside_desktop(const region::RegionTexts& texts,
                                              const GuiServices& services);

bool refuse_region_off_desktop(const region::RegionTexts& texts, const GuiServices& services,
                               const std::function<void(const QString&)>& set_status);

}  // namespace app
