#pragma once

#include <QImage>
#include <QStringList>

namespace ui {

// `picture` with `lines` written in a strip below it, in the theme's font
// (Chinese glyphs included), white on the theme's background. The picture
// itself is not drawn on, so no note hides any of it; the result is as wide as
// the wider of the picture and the longest line.
QImage captioned_image(const QImage& picture, const QStringList& lines);

}  // namespace ui
