#include "ui/theme.h"

#include <QStringList>

namespace ui {
namespace {

// The system's colour emoji face. Windows has Segoe UI Emoji; asking GDI for
// Noto Color Emoji there (a bitmap-table font that Wine exposes from the host)
// crashes Qt's font loading, so it is named only where it is the system's.
#ifdef Q_OS_WIN
const char* const EMOJI_FAMILY = "Segoe UI Emoji";
#else
const char* const EMOJI_FAMILY = "Noto Color Emoji";
#endif

}  // namespace

QFont theme_font(int point_size, FontWeight weight) {
    QFont font;
    font.setFamilies(QStringList{QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"),
                                 QStringLiteral("Noto Sans CJK SC"),
                                 QString::fromLatin1(EMOJI_FAMILY)});
    font.setPointSize(point_size);
    font.setBold(weight == FontWeight::Bold);
    return font;
}

QString themed_button_style(int point_size) {
    return QStringLiteral(
               "QPushButton { background: %1; color: white; border: 2px outset %1;"
               " font-size: %4pt; font-weight: bold; padding: 2px 8px; }"
               "QPushButton:hover { background: %2; border-color: %2; }"
               "QPushButton:pressed { background: %3; border: 2px inset %3; }")
        .arg(QString::fromLatin1(THEME_BUTTON), QString::fromLatin1(THEME_LIGHT_ORANGE),
             QString::fromLatin1(THEME_BUTTON_PRESSED))
        .arg(point_size);
}

}  // namespace ui
