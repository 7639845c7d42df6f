// Entry of the template scaler utility: its own window and event loop, sharing
// nothing with the control window.
#include <QApplication>

#include "tools/template_scaler/template_scaler_app.h"
#include "ui/qt_file_dialogs.h"
#include "ui/qt_message_dialogs.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    ui::QtMessageDialogs messages;
    ui::QtFileDialogs files;
    template_scaler::TemplateScalerApp window(messages, files);
    window.show();
    return QApplication::exec();
}
