// Entry of the template scaler utility: its own window and event loop, sharing
// nothing with the control window.
#include <QApplication>

#include <cstdlib>
#include <string_view>

#include "common/console.h"
#include "platform/monitors.h"

#include "tools/template_scaler/template_scaler_window.h"
#include "ui/qt_file_dialogs.h"
#include "ui/qt_message_dialogs.h"
#include "ui/qt_translations.h"
#include "ui/theme.h"
#include "ui/window_placement.h"

int main(int argc, char* argv[]) {
    // Qt's own answer to a missing display is an English abort; say it in one
    // line instead, as the main program does. Qt's windowless platforms
    // (offscreen, minimal) need none.
    const char* qt_platform = std::getenv("QT_QPA_PLATFORM");
    const bool windowless =
        qt_platform != nullptr && (std::string_view(qt_platform) == "offscreen" ||
                                   std::string_view(qt_platform) == "minimal");
    if (!windowless && !platform::desktop_available()) {
        common::stdout_console().print_line("无法连接到显示器（没有可用的图形桌面），程序退出");
        return 1;
    }
    QApplication app(argc, argv);
    ui::install_qt_translations(app);
    ui::apply_application_theme();
    ui::QtMessageDialogs messages;
    ui::QtFileDialogs files;
    template_scaler::TemplateScalerWindow window(messages, files);
    window.setObjectName(QString::fromLatin1(ui::THEMED_WINDOW_NAME));
    window.setAttribute(Qt::WA_StyledBackground, true);
    ui::set_anchor_window(&window);  // its preview window opens beside it
    window.show();
    return QApplication::exec();
}
