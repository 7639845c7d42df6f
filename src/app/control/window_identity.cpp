// The program's identity: the control window's title and icon, and the
// application name the window manager groups its windows by.
#include <stdexcept>

#include <QApplication>
#include <QIcon>

#include "app/control/control_window.h"
#include "app/icon_file.h"
#include "app/screen_matcher_gui.h"
#include "common/console.h"

namespace app {
namespace {

constexpr const char* WINDOW_CLASS = "QZ2KOL";
constexpr const char* WINDOW_TITLE = "CorvelNBA2KOL Ai锁扣篮条工具";

}  // namespace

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

}  // namespace app
