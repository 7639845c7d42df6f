/*
 * Lists the monitors through the given services, has the region code compare the region's texts
 * with them and converts its message for the window. An empty result means no objection, which
 * covers both a fitting region and a failed monitor query; the latter is only printed to the
 * console.
 */
#include "app/run_start_checks.h"

#include <exception>
#include <string>

#include "common/console.h"
#include "region/region_on_desktop.h"

namespace app {

std::optional<QString> region_outside_desktop(const region::RegionTexts& texts,
                                              const GuiServices& services) {
    std::vector<platform::Monitor> monitors;
    try {
        monitors = services.enumerate_monitors();
    } catch (const std::exception& e) {
        // Without a monitor list the run's own grab reports what is wrong.
        common::stdout_console().print_line(std::string("获取显示器信息失败: ") + e.what());
        return std::nullopt;
    }
    const auto message = region::region_outside_desktop_message(texts.x, texts.y, texts.width,
                                                                texts.height, monitors);
    if (!message) return std::nullopt;
    return QString::fromStdString(*message);
}

}  // namespace app
