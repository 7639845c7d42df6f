/*
 * Shows each message or question in a modal box parented through message_box_parent(), and blocks
 * until it is answered. The buttons of the two questions carry their Chinese texts from here, so
 * these do not depend on a loaded Qt translation.
 */
#include "ui/qt_message_dialogs.h"

#include <QInputDialog>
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
    // Kept to compare with the clicked button, since custom buttons have no standard result code
    // to test.
    QPushButton* yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.exec();
    // Escape counts as "否": Qt takes the only NoRole button as the escape button.
    return box.clickedButton() == yes;
}

std::optional<QString> QtMessageDialogs::ask_text(const QString& title, const QString& label,
                                                  const QString& initial) {
    QInputDialog dialog(message_box_parent());
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(initial);
    dialog.setOkButtonText(QStringLiteral("确定"));
    dialog.setCancelButtonText(QStringLiteral("取消"));
    // Cancelling gives nullopt, while confirming an empty line gives an empty QString; callers can
    // tell the two apart.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
}

}  // namespace ui
