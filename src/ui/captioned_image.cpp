/*
 * Builds a new image with the picture at the top and the caption beneath, measuring the text first
 * because the canvas must be sized before painting.
 */
#include "ui/captioned_image.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPainter>

#include "ui/theme.h"

namespace ui {
namespace {

constexpr int CAPTION_POINT_SIZE = 10;
constexpr int CAPTION_MARGIN_PX = 6;

}  // namespace

QImage captioned_image(const QImage& picture, const QStringList& lines) {
    // Pixel sizes, not point sizes: the image has no screen to take a DPI from.
    QFont font = theme_font(CAPTION_POINT_SIZE);
    // Multiplying first matters in integer arithmetic: 10 * 4 / 3 is 13, while 4 / 3 alone would
    // be 1.
    font.setPixelSize(CAPTION_POINT_SIZE * 4 / 3);
    const QFontMetrics metrics(font);
    int text_width = 0;
    for (const QString& line : lines)
        text_width = std::max(text_width, metrics.horizontalAdvance(line));
    const int line_height = metrics.lineSpacing();
    // Two lines of 16 px give 2 * 6 + 32 = 44 px; no lines give no strip.
    const int caption_height =
        lines.isEmpty() ? 0 : 2 * CAPTION_MARGIN_PX + line_height * static_cast<int>(lines.size());
    const int width = std::max(picture.width(), text_width + 2 * CAPTION_MARGIN_PX);
    QImage result(width, picture.height() + caption_height, QImage::Format_RGB888);
    result.fill(QColor(QString::fromLatin1(THEME_BACKGROUND)));
    QPainter painter(&result);
    painter.drawImage(0, 0, picture);
    painter.setFont(font);
    painter.setPen(QColor(QString::fromLatin1(THEME_TEXT)));
    // drawText takes the baseline, not the top of the text, hence the added ascent.
    int baseline = picture.height() + CAPTION_MARGIN_PX + metrics.ascent();
    for (const QString& line : lines) {
        painter.drawText(CAPTION_MARGIN_PX, baseline, line);
        baseline += line_height;
    }
    return result;
}

}  // namespace ui
