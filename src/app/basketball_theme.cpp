#include "app/basketball_theme.h"

#include <QWidget>

#include "ui/theme.h"

namespace app {
namespace {

constexpr int BASE_POINT_SIZE = 9;
constexpr int GROUP_TITLE_POINT_SIZE = 10;

QString latin(const char* text) {
    return QString::fromLatin1(text);
}

}  // namespace

void setup_basketball_theme(QWidget* root) {
    root->setFont(ui::theme_font(BASE_POINT_SIZE));
    const QString sheet =
        QStringLiteral(
            "QWidget#control_root, QFrame { background: %1; }"
            "QGroupBox { background: %1; border: 2px outset %2; margin-top: 1.2em;"
            " padding-top: 4px; }"
            "QGroupBox::title { subcontrol-origin: margin; left: 8px; color: %2;"
            " background: %1; font-size: %7pt; font-weight: bold; }"
            "QLabel { color: %3; background: %1; font-size: %6pt; }"
            "QCheckBox, QRadioButton { color: %3; background: %1; font-size: %6pt; }"
            "QCheckBox:checked, QRadioButton:checked { color: %2; }") +
        ui::themed_button_style(BASE_POINT_SIZE);
    root->setStyleSheet(sheet
                            .arg(latin(ui::THEME_BACKGROUND), latin(ui::THEME_ORANGE),
                                 latin(ui::THEME_TEXT), latin(ui::THEME_BUTTON),
                                 latin(ui::THEME_LIGHT_ORANGE))
                            .arg(BASE_POINT_SIZE)
                            .arg(GROUP_TITLE_POINT_SIZE));
}

QString entry_style(EntryLook look) {
    if (look == EntryLook::Error) {
        return QStringLiteral("QLineEdit { background: %1; color: white; border: 1px solid %1; }")
            .arg(latin(ui::THEME_ERROR_FIELD));
    }
    return QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; }")
        .arg(latin(ui::THEME_FIELD), latin(ui::THEME_TEXT), latin(ui::THEME_ORANGE));
}

}  // namespace app
