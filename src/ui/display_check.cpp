/*
 * Accepts a windowless Qt platform without looking for a desktop; otherwise it probes for one and
 * prints a line on failure.
 */
#include "ui/display_check.h"

#include <cstdlib>
#include <string_view>

#include "common/console.h"
#include "platform/monitors.h"

namespace ui {

bool windows_can_open_or_say_why() {
    const char* qt_platform = std::getenv("QT_QPA_PLATFORM");
    // The null test comes first because a string_view cannot be built from a null pointer.
    const bool windowless =
        qt_platform != nullptr && (std::string_view(qt_platform) == "offscreen" ||
                                   std::string_view(qt_platform) == "minimal");
    if (windowless || platform::desktop_available()) return true;
    common::stdout_console().print_line("无法连接到显示器（没有可用的图形桌面），程序退出");
    return false;
}

}  // namespace ui
