// The program's identity: the control window's title and icon, the
// application name the window manager groups its windows by, and the line
// that names the PC's processor.
#include <stdexcept>

#include <QApplication>
#include <QIcon>
#include <QLabel>

#include "app/control/control_window.h"
#include "app/control/std_text.h"
#include "app/icon_file.h"
#include "app/screen_matcher_gui.h"
#include "common/console.h"
#include "region/region_geometry.h"

namespace app {
namespace {

constexpr const char* WINDOW_CLASS = "QZ2KOL";
// Holds Chinese text, so it must be read with fromUtf8; the ASCII class name above gets by with
// fromLatin1.
constexpr const char* WINDOW_TITLE = "CorvelNBA2KOL Ai锁扣篮条工具";

}  // namespace

using std_text::to_q;

// Every failure ends as a console line, so the program goes on without an icon. The application
// name is set last: a missing or refused icon file leaves it unset here too.
void ScreenMatcherGUI::set_window_icon() {
    try {
        const QString icon_file = find_icon_file();
        if (icon_file.isEmpty()) {
            common::stdout_console().print_line(
                "图标加载失败: 请确保favicon.ico文件存在于程序目录中");
            return;
        }
        const QIcon icon(icon_file);
        if (icon.isNull()) {
            // Caught at the end of this method, so it is printed with the same prefix as any other
            // icon error.
            throw std::runtime_error("无法读取 favicon.ico");
        }
        root_->setWindowIcon(icon);
        QApplication::setWindowIcon(icon);  // the default of every later window
        QCoreApplication::setApplicationName(QString::fromLatin1(WINDOW_CLASS));
    } catch (const std::exception& e) {
        common::stdout_console().print_line(std::string("图标加载错误: ") + e.what());
    }
}

void ScreenMatcherGUI::set_window_title() {
    root_->setWindowTitle(QString::fromUtf8(WINDOW_TITLE));
}

void ScreenMatcherGUI::update_cpu_info() {
    try {
        const auto info = services_.open_system_info();
        std::optional<std::string> name;
        // A failed name lookup stays in this inner try, so the line is still built with the
        // processor count.
        try {
            name = info->processor_description();
            constexpr std::size_t MIN_NAME_CHARS = 3;
            // Counts bytes: "ab" goes on to the registry, "abc" is kept. The registry's answer
            // replaces a short name even when it is empty.
            if (!name || name->size() < MIN_NAME_CHARS) {
                name = info->registry_processor_name();  // nothing outside Windows
            }
        } catch (const std::exception&) {
            // Also drops a too short description left over when the registry lookup throws.
            name.reset();
        }
        const std::string line = region::cpu_info_line(name, info->logical_processor_count());
        widgets_.cpu_info_label->setText(to_q(line));
        common::stdout_console().print_line(line);
    } catch (const std::exception& e) {
        const std::string line = std::string("获取CPU信息错误: ") + e.what();
        widgets_.cpu_info_label->setText(to_q(line));
        common::stdout_console().print_line(line);
    }
}

}  // namespace app
