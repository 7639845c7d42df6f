#include "ui/theme.h"

#include <QStringList>

namespace ui {

QFont theme_font(int point_size, FontWeight weight) {
    QFont font;
    font.setFamilies(QStringList{QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"),
                                 QStringLiteral("Noto Sans CJK SC"),
                                 QStringLiteral("Noto Color Emoji")});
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
