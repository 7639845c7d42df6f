/*
 * Shows a frame at one scale for both axes and turns left-button drags into a crop. Mouse
 * positions are converted to frame pixels on arrival, and the crop is converted back only for
 * painting, so refitting the view never alters it. Press stores the start, move and release go
 * through drag_to, and set_crop clips, repaints and signals.
 */
#include "app/frame_crop_view.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>

#include "ui/theme.h"

namespace app {
namespace {

constexpr int MAX_VIEW_WIDTH_PX = 960;
constexpr int MAX_VIEW_HEIGHT_PX = 600;
constexpr double MAX_ZOOM = 4.0;  // small meter regions are enlarged for a precise crop
constexpr int CROP_LINE_WIDTH = 2;

}  // namespace

FrameCropView::FrameCropView(QSize frame_size, QWidget* parent)
    : QWidget(parent), frame_size_(frame_size) {
    fit_within(QSize(MAX_VIEW_WIDTH_PX, MAX_VIEW_HEIGHT_PX));
    setCursor(Qt::CrossCursor);
}

void FrameCropView::fit_within(QSize max_view) {
    // An empty frame would divide by zero, so the scale stays as it was.
    if (!frame_size_.isEmpty()) {
        // The tightest limit wins: a 1920x1080 frame gets min(0.5, 0.556, 4) = 0.5 and shows at
        // 960x540; a 100x50 frame would fit at 9.6 but stops at 4, so 400x200.
        scale_ = std::min({static_cast<double>(std::min(max_view.width(), MAX_VIEW_WIDTH_PX)) /
                               frame_size_.width(),
                           static_cast<double>(std::min(max_view.height(), MAX_VIEW_HEIGHT_PX)) /
                               frame_size_.height(),
                           MAX_ZOOM});
    }
    setFixedSize(static_cast<int>(frame_size_.width() * scale_),
                 static_cast<int>(frame_size_.height() * scale_));
    update();
}

void FrameCropView::set_image(const QImage& frame) {
    image_ = frame;
    update();
}

void FrameCropView::set_crop(const QRect& frame_px) {
    // Normalising first lets a rectangle with negative width or height count as the area it spans.
    const QRect clipped = frame_px.normalized() & QRect(QPoint(0, 0), frame_size_);
    if (clipped.isEmpty()) {
        crop_.reset();
    } else {
        crop_ = clipped;
    }
    update();
    emit crop_changed();
}

QPoint FrameCropView::to_frame(QPoint view) const {
    const int x = static_cast<int>(view.x() / scale_);
    const int y = static_cast<int>(view.y() / scale_);
    // The upper bound is the size itself, not the last pixel, because drag ends are exclusive
    // edges: in a frame 100 wide, dragging from 60 past the right side ends at 100 and gives width
    // 40, columns 60 to 99.
    return {std::clamp(x, 0, frame_size_.width()), std::clamp(y, 0, frame_size_.height())};
}

QRect FrameCropView::to_view(const QRect& frame_px) const {
    return QRect(static_cast<int>(frame_px.x() * scale_), static_cast<int>(frame_px.y() * scale_),
                 static_cast<int>(frame_px.width() * scale_),
                 static_cast<int>(frame_px.height() * scale_));
}

void FrameCropView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(QString::fromLatin1(ui::THEME_BACKGROUND)));
    if (!image_.isNull()) painter.drawImage(rect(), image_);
    if (crop_) {
        const QRect shown = to_view(*crop_);
        // Dim what the crop leaves out.
        QRegion outside(rect());
        outside -= QRegion(shown);
        painter.setClipRegion(outside);
        painter.fillRect(rect(), QColor(0, 0, 0, 140));
        // The outline lies partly outside and partly inside the crop, so the clip must be off
        // before it is drawn.
        painter.setClipping(false);
        painter.setPen(QPen(QColor(QString::fromLatin1(ui::THEME_ORANGE)), CROP_LINE_WIDTH));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(shown.adjusted(-1, -1, 0, 0));
    }
}

void FrameCropView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    drag_start_ = to_frame(event->position().toPoint());
}

void FrameCropView::drag_to(QPoint view) {
    // Moves count only after a left press in this widget.
    if (!drag_start_) return;
    const QPoint end = to_frame(view);
    set_crop(
        QRect(QPoint(std::min(drag_start_->x(), end.x()), std::min(drag_start_->y(), end.y())),
              QSize(std::abs(end.x() - drag_start_->x()), std::abs(end.y() - drag_start_->y()))));
}

void FrameCropView::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) drag_to(event->position().toPoint());
}

void FrameCropView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // A click without movement arrives here with equal ends, giving an empty rectangle that clears
    // the crop.
    drag_to(event->position().toPoint());
    drag_start_.reset();
}

}  // namespace app
