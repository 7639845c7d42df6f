/*
 * Builds the application's look from the colour constants: a font with an ordered list of fallback
 * families, and a style sheet filled in from templates. apply_application_theme() sets both on the
 * application, after registering the bundled font. Buttons from themed_button() carry a sheet of
 * their own, made by the same function that supplies the general button rules, so the two differ
 * only in point size.
 */
#include "ui/theme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QPushButton>
#include <QStringList>

#include "platform/system_fonts.h"

namespace ui {
namespace {

// Registers the bundled symbol font, where the platform names one, from the program's folder.
// Registration makes its family available to this process, so text_font_families() can list it by
// name.
void load_bundled_fonts() {
    if (const auto bundled = platform::bundled_symbol_font()) {
        QFontDatabase::addApplicationFont(QCoreApplication::applicationDirPath() +
                                          QLatin1Char('/') +
                                          QString::fromStdString(bundled->file_beside_program));
    }
}

}  // namespace

// Order is priority: Qt takes a character from a later family when the earlier ones lack it. The
// first two entries are the Chinese and English names of one face. The bundled font comes last, so
// it fills in only what the others do not have.
QStringList text_font_families() {
    QStringList families{QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"),
                         QStringLiteral("Noto Sans CJK SC"),
                         QString::fromStdString(platform::emoji_font_family())};
    if (const auto bundled = platform::bundled_symbol_font()) {
        families.append(QString::fromStdString(bundled->family));
    }
    return families;
}

QFont theme_font(int point_size, FontWeight weight) {
    QFont font;
    font.setFamilies(text_font_families());
    font.setPointSize(point_size);
    font.setBold(weight == FontWeight::Bold);
    return font;
}

// The placeholders are filled in three steps, each arg() taking the lowest numbers left: first the
// colours %1 to %3, then the size %4, then the disabled colours %5 and %6. With a size of 9 the
// font rule reads "font-size: 9pt". Renumbering a placeholder therefore means reordering these
// calls.
QString themed_button_style(int point_size) {
    return QStringLiteral(
               "QPushButton { background: %1; color: white; border: 2px outset %1;"
               " font-size: %4pt; font-weight: bold; padding: 2px 8px; }"
               "QPushButton:hover { background: %2; border-color: %2; }"
               "QPushButton:pressed { background: %3; border: 2px inset %3; }"
               // A button that cannot be pressed must not look like one that can.
               "QPushButton:disabled { background: %5; color: %6; border: 2px solid %6; }")
        .arg(QString::fromLatin1(THEME_BUTTON), QString::fromLatin1(THEME_LIGHT_ORANGE),
             QString::fromLatin1(THEME_BUTTON_PRESSED))
        .arg(point_size)
        .arg(QString::fromLatin1(THEME_FIELD), QString::fromLatin1(THEME_DISABLED_TEXT));
}

namespace {

// One point above BASE_POINT_SIZE, so that group titles stand out from ordinary text.
constexpr int GROUP_TITLE_POINT_SIZE = 10;

}  // namespace

// The words in capitals are tokens, replaced below by a plain case-sensitive search:
// "TITLE_SIZEpt" becomes "10pt". A new token must not contain another one or be part of one, and
// no selector or property may contain a token by chance.
QString application_style_sheet() {
    QString sheet = QStringLiteral(
        "QDialog, QWidget#THEMED { background: BG; color: TEXT; }"
        "QDialog QLabel, QWidget#THEMED QLabel { color: TEXT; background: transparent; }"
        "QDialog QCheckBox, QDialog QRadioButton, QWidget#THEMED QCheckBox { color: TEXT; }"
        "QGroupBox { background: BG; border: 2px outset ORANGE; margin-top: 1.2em;"
        " padding-top: 4px; color: ORANGE; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 8px; color: ORANGE;"
        " background: BG; font-size: TITLE_SIZEpt; font-weight: bold; }"
        "QLineEdit, QComboBox, QAbstractSpinBox, QAbstractItemView {"
        " background: FIELD; color: TEXT; border: 1px solid ORANGE;"
        " selection-background-color: ORANGE; selection-color: white; }"
        "QComboBox QAbstractItemView { border: 1px solid ORANGE; }"
        "QHeaderView::section { background: BG; color: TEXT; border: 1px solid FIELD;"
        " padding: 2px 4px; }"
        "QDialog QToolButton { background: FIELD; color: TEXT; border: 1px solid ORANGE; }"
        "QTabWidget::pane { border: 2px solid ORANGE; background: BG; top: -2px; }"
        "QTabWidget QStackedWidget, QTabWidget QStackedWidget > QWidget { background: BG; }"
        "QTabBar::tab { background: FIELD; color: TEXT; border: 1px solid ORANGE;"
        " padding: 4px 10px; margin-right: 2px; }"
        "QTabBar::tab:selected { background: ORANGE; color: white; font-weight: bold; }"
        "QTabBar::tab:hover:!selected { background: LIGHT; color: white; }"
        "QScrollBar { background: BG; }"
        // Tooltips are the only place some buttons explain themselves.
        "QToolTip { background: FIELD; color: TEXT; border: 1px solid ORANGE; padding: 3px; }");
    sheet.replace(QStringLiteral("THEMED"), QString::fromLatin1(THEMED_WINDOW_NAME))
        .replace(QStringLiteral("TITLE_SIZE"), QString::number(GROUP_TITLE_POINT_SIZE))
        .replace(QStringLiteral("FIELD"), QString::fromLatin1(THEME_FIELD))
        .replace(QStringLiteral("BG"), QString::fromLatin1(THEME_BACKGROUND))
        .replace(QStringLiteral("ORANGE"), QString::fromLatin1(THEME_ORANGE))
        .replace(QStringLiteral("LIGHT"), QString::fromLatin1(THEME_LIGHT_ORANGE))
        .replace(QStringLiteral("TEXT"), QString::fromLatin1(THEME_TEXT));
    // The button rules are appended after the replacement, already complete, so the tokens do not
    // apply to them.
    return sheet + themed_button_style(BASE_POINT_SIZE);
}

// Needs an existing QApplication. The bundled font is registered before the font that names it is
// set.
void apply_application_theme() {
    load_bundled_fonts();
    QApplication::setFont(theme_font(BASE_POINT_SIZE));
    qApp->setStyleSheet(application_style_sheet());
}

QPushButton* themed_button(const QString& text, int point_size, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFont(theme_font(point_size, FontWeight::Bold));
    // A widget's own sheet takes precedence over the application's, whose button rules would
    // otherwise force BASE_POINT_SIZE on this button.
    button->setStyleSheet(themed_button_style(point_size));
    return button;
}

}  // namespace ui
