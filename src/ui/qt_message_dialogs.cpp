#include "ui/qt_message_dialogs.h"

#include <QMessageBox>
#include <QPushButton>

#include "ui/window_placement.h"

namespace ui {

void QtMessageDialogs::show_information(const QString& title, const QString& text) {
    QMessageBox::information(message_box_parent(), title, text);
}

void QtMessageDialogs::show_error(const QString& title, const QString& text) {
    QMessageBox::critical(message_box_parent(), title, text);
}

bool QtMessageDialogs::ask_yes_no(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton,
                    message_box_parent());
    QPushButton* yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.exec();
    return box.clickedButton() == yes;
}

}  // namespace ui
