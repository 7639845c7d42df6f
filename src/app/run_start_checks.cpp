#include "app/run_start_checks.h"

#include <exception>
#include <string>

#include "common/console.h"
#include "region/region_on_desktop.h"
#include "ui/message_dialogs.h"

namespace app {

bool refuse_region_off_desktop(const region::RegionTexts& texts, const GuiServices& services,
                               const std::function<void(const QString&)>& set_status) {
    std::vector<platform::Monitor> monitors;
    try {
        monitors = services.enumerate_monitors();
    } catch (const std::exception& e) {
        // Without a monitor list the run's own grab reports what is wrong.
        common::stdout_console().print_line(std::string("获取显示器信息失败: ") + e.what());
        return false;
    }
    const auto message = region::region_outside_desktop_message(texts.x, texts.y, texts.width,
                                                                texts.height, monitors);
    if (!message) return false;
    common::stdout_console().print_line(*message);
    const QString text = QString::fromStdString(*message);
    set_status(text);
    if (services.dialogs) services.dialogs->show_error(QStringLiteral("输入错误"), text);
    return true;
}

}  // namespace app
