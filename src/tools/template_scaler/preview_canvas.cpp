#include "tools/template_scaler/preview_canvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace template_scaler {
namespace {

constexpr int TEXT_POINT_SIZE = 12;

QFont text_font() {
    return QFont(QStringLiteral("Arial"), TEXT_POINT_SIZE);
}

}  // namespace

PreviewCanvas::PreviewCanvas(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PreviewCanvas::clear() {
    image_ = QImage();
    text_.clear();
    update();
}

void PreviewCanvas::show_image(QImage image, QPoint top_left) {
    image_ = std::move(image);
    image_top_left_ = top_left;
    update();
}

void PreviewCanvas::show_text(QString text, QPoint center) {
    text_ = std::move(text);
    text_center_ = center;
    update();
}

QRect PreviewCanvas::image_rect() const {
    return image_.isNull() ? QRect() : QRect(image_top_left_, image_.size());
}

void PreviewCanvas::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!image_.isNull()) {
        painter.drawImage(image_top_left_, image_);
    }
    if (!text_.isEmpty()) {
        painter.setFont(text_font());
        painter.setPen(Qt::white);
        const QSize text_size = QFontMetrics(painter.font()).size(Qt::TextSingleLine, text_);
        QRect box(QPoint(), text_size);
        box.moveCenter(text_center_);
        painter.drawText(box, Qt::AlignCenter, text_);
    }
}

}  // namespace template_scaler
