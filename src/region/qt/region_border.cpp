#include "region/qt/region_border.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QPainter>

#include "ui/desktop_coordinates.h"
#include "ui/window_lifetime.h"

namespace region {
namespace {

constexpr double BORDER_OPACITY = 0.7;
constexpr int LABEL_SIDE_PX = 2;
constexpr int LABEL_GAP_PX = 1;

}  // namespace

RegionBorderWindow::RegionBorderWindow(const DesktopRect& rect,
                                       std::function<void()> on_close_request, QWidget* owner)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool |
                           Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                           Qt::BypassWindowManagerHint),
      rect_(rect),
      on_close_request_(std::move(on_close_request)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowOpacity(BORDER_OPACITY);  // where a compositor blends it
    // Not owned by the control window (it stays up while that is minimized);
    // it goes when the control window goes.
    ui::delete_with(owner, this);

    font_.setFamilies({QStringLiteral("Arial"), QStringLiteral("Noto Sans CJK SC")});
    font_.setBold(true);
    font_.setPointSize(border_label_point_size(rect.width));
    // Glyph pixels make the mask: no half-covered edge pixels.
    font_.setStyleStrategy(QFont::NoAntialias);
    label_band_ = QFontMetrics(font_).height() + LABEL_GAP_PX;

    // Desktop rectangle of the window: the region grown by the line on every
    // side and by a label row above and below.
    const QRect outer(rect.x - LINE_WIDTH, rect.y - LINE_WIDTH - label_band_,
                      rect.width + 2 * LINE_WIDTH, rect.height + 2 * (LINE_WIDTH + label_band_));
    setGeometry(ui::desktop_to_qt(outer));

    QBitmap mask(size());
    mask.fill(Qt::color0);
    {
        QPainter painter(&mask);
        draw_frame(painter, Qt::color1);
    }
    setMask(mask);
    show();
}

void RegionBorderWindow::draw_frame(QPainter& painter, const QColor& colour) const {
    const int w = width();
    const int h = height();
    // The line: a ring around the region, nothing inside it.
    const QRect ring_outer(0, label_band_, w, h - 2 * label_band_);
    const QRect ring_inner = ring_outer.adjusted(LINE_WIDTH, LINE_WIDTH, -LINE_WIDTH, -LINE_WIDTH);
    painter.fillRect(QRect(ring_outer.left(), ring_outer.top(), w, LINE_WIDTH), colour);
    painter.fillRect(QRect(ring_outer.left(), ring_inner.bottom() + 1, w, LINE_WIDTH), colour);
    painter.fillRect(QRect(ring_outer.left(), ring_inner.top(), LINE_WIDTH, ring_inner.height()),
                     colour);
    painter.fillRect(
        QRect(ring_inner.right() + 1, ring_inner.top(), LINE_WIDTH, ring_inner.height()), colour);

    painter.setPen(colour);
    painter.setFont(font_);
    const CornerLabels labels = border_labels(rect_);
    const QRect top_row(LABEL_SIDE_PX, 0, w - 2 * LABEL_SIDE_PX, label_band_);
    const QRect bottom_row(LABEL_SIDE_PX, h - label_band_, w - 2 * LABEL_SIDE_PX, label_band_);
    const auto q = [](const std::string& text) { return QString::fromStdString(text); };
    painter.drawText(top_row, Qt::AlignLeft | Qt::AlignBottom, q(labels.top_left));
    painter.drawText(top_row, Qt::AlignRight | Qt::AlignBottom, q(labels.top_right));
    painter.drawText(bottom_row, Qt::AlignLeft | Qt::AlignTop, q(labels.bottom_left));
    painter.drawText(bottom_row, Qt::AlignRight | Qt::AlignTop, q(labels.bottom_right));
}

void RegionBorderWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);  // masked away; only glyph edges could show it
    draw_frame(painter, Qt::green);
}

void RegionBorderWindow::closeEvent(QCloseEvent* event) {
    // A close request from the window system: the owner decides.
    if (on_close_request_ && event->spontaneous()) {
        event->ignore();
        on_close_request_();
        return;
    }
    event->accept();
}

}  // namespace region
