// Entry of the template scaler utility: its own window and event loop, sharing
// nothing with the control window.
#include <QApplication>

#include "tools/template_scaler/template_scaler_window.h"
#include "ui/display_check.h"
#include "ui/qt_file_dialogs.h"
#include "ui/qt_message_dialogs.h"
#include "ui/qt_translations.h"
#include "ui/theme.h"
#include "ui/window_placement.h"

int main(int argc, char* argv[]) {
    if (!ui::windows_can_open_or_say_why()) return 1;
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
