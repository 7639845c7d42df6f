/*
 * Builds Qt style sheet text from the theme's colour and size constants. setup_basketball_theme
 * fills a template with placeholder words, joins the button rules to it and sets the result on the
 * root widget, from where Qt applies it to the children. entry_style returns a separate sheet
 * meant for a single line edit, as the template here has no QLineEdit rule. Neither function keeps
 * state.
 */
#include "app/basketball_theme.h"

#include <QWidget>

#include "ui/theme.h"

namespace app {
namespace {

constexpr int GROUP_TITLE_POINT_SIZE = 10;

QString latin(const char* text) {
    return QString::fromLatin1(text);
}

}  // namespace

void setup_basketball_theme(QWidget* root) {
    // Children without a font-size rule inherit this font; where a rule gives a size, the style
    // sheet wins over setFont.
    root->setFont(ui::theme_font(ui::BASE_POINT_SIZE));
    QString sheet = QStringLiteral(
        "QWidget#control_root, QFrame { background: BG; }"
        "QGroupBox { background: BG; border: 2px outset ORANGE; margin-top: 1.2em;"
        " padding-top: 4px; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 8px; color: ORANGE;"
        " background: BG; font-size: TITLE_SIZEpt; font-weight: bold; }"
        "QLabel { color: TEXT; background: BG; font-size: BASE_SIZEpt; }"
        "QCheckBox, QRadioButton { color: TEXT; background: BG; font-size: BASE_SIZEpt; }"
        "QCheckBox:checked, QRadioButton:checked { color: ORANGE; }"
        "QCheckBox::indicator, QRadioButton::indicator { width: 11px; height: 11px;"
        " border: 1px solid ORANGE; background: FIELD; }"
        "QRadioButton::indicator { border-radius: 6px; }"
        "QCheckBox::indicator:checked, QRadioButton::indicator:checked { background: ORANGE; }"
        // The control window scrolls on screens too small for it.
        "QScrollBar { background: FIELD; border: none; }"
        "QScrollBar:vertical { width: 12px; } QScrollBar:horizontal { height: 12px; }"
        "QScrollBar::handle { background: ORANGE; border-radius: 4px; margin: 2px; }"
        "QScrollBar::handle:vertical { min-height: 40px; }"
        "QScrollBar::handle:horizontal { min-width: 40px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }");
    // The replacements are case sensitive, so BG leaves the word "background" alone, and
    // TITLE_SIZEpt becomes 10pt. They run one after another over the whole text: no placeholder
    // may contain another, and no inserted value may contain a placeholder replaced later.
    sheet.replace(QStringLiteral("TITLE_SIZE"), QString::number(GROUP_TITLE_POINT_SIZE))
        .replace(QStringLiteral("BASE_SIZE"), QString::number(ui::BASE_POINT_SIZE))
        .replace(QStringLiteral("FIELD"), latin(ui::THEME_FIELD))
        .replace(QStringLiteral("BG"), latin(ui::THEME_BACKGROUND))
        .replace(QStringLiteral("ORANGE"), latin(ui::THEME_ORANGE))
        .replace(QStringLiteral("TEXT"), latin(ui::THEME_TEXT));
    // A checked button (the active threshold preset) stays pressed in.
    const QString checked_button =
        QStringLiteral("QPushButton:checked { background: %1; border: 2px inset %2; }")
            .arg(latin(ui::THEME_BUTTON_PRESSED), latin(ui::THEME_TEXT));
    // setStyleSheet replaces the former sheet, so all rules go in as one string. checked_button
    // comes last because, among rules of equal weight, the later one wins.
    root->setStyleSheet(sheet + ui::themed_button_style(ui::BASE_POINT_SIZE) + checked_button);
}

QString entry_style(EntryLook look) {
    if (look == EntryLook::Error) {
        // One argument fills both places marked %1, so the border has the colour of the field and
        // does not stand out.
        return QStringLiteral("QLineEdit { background: %1; color: white; border: 1px solid %1; }")
            .arg(latin(ui::THEME_ERROR_FIELD));
    }
    return QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; }")
        .arg(latin(ui::THEME_FIELD), latin(ui::THEME_TEXT), latin(ui::THEME_ORANGE));
}

}  // namespace app
