#include "ui/qt_message_dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

void QtMessageDialogs::show_information(const QString& title, const QString& text) {
    QMessageBox::information(QApplication::activeWindow(), title, text);
}

void QtMessageDialogs::show_error(const QString& title, const QString& text) {
    QMessageBox::critical(QApplication::activeWindow(), title, text);
}

bool QtMessageDialogs::ask_yes_no(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    QPushButton* yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.exec();
    return box.clickedButton() == yes;
}

}  // namespace ui
