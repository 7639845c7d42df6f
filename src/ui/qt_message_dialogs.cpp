#include "ui/qt_message_dialogs.h"

#include <QApplication>
#include <QMessageBox>

namespace ui {

void QtMessageDialogs::show_information(const QString& title, const QString& text) {
    QMessageBox::information(QApplication::activeWindow(), title, text);
}

void QtMessageDialogs::show_error(const QString& title, const QString& text) {
    QMessageBox::critical(QApplication::activeWindow(), title, text);
}

}  // namespace ui
