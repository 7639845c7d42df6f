/*
 * Shows a click-through frame with corner coordinates over the region. The constructor fixes the
 * rectangle, places the window and shows it; each paint then redraws everything from rect_ and the
 * current window size, so no drawing state is kept. Closing is split: requests from the window
 * system go to the callback, while the program's own close() goes through.
 */
#include "region/region_border.h"

#include <QCloseEvent>
#include <QPainter>

#include "ui/desktop_coordinates.h"
#include "ui/window_lifetime.h"

namespace region {
namespace {

constexpr double BORDER_OPACITY = 0.7;
constexpr int LINE_WIDTH = 3;
constexpr int LABEL_SIDE_PX = 10;
constexpr int TOP_LABEL_MIDDLE_PX = 15;
constexpr int BOTTOM_LABEL_MIDDLE_FROM_BOTTOM_PX = 5;

}  // namespace

RegionBorderWindow::RegionBorderWindow(const DesktopRect& rect,
                                       std::function<void()> on_close_request, QWidget* owner)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool |
                           Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                           Qt::BypassWindowManagerHint),
      rect_(rect),
      on_close_request_(std::move(on_close_request)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Showing the border must not take the keyboard focus from the window in use.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowOpacity(BORDER_OPACITY);
    // Not owned by the control window (it stays up while that is minimized);
    // it goes when the control window goes.
    ui::delete_with(owner, this);
    // The rectangle is in desktop pixels while Qt places windows in its own coordinates, which can
    // differ under display scaling.
    setGeometry(ui::desktop_to_qt(QRect(rect.x, rect.y, rect.width, rect.height)));
    show();
}

void RegionBorderWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Source mode overwrites the old pixels with transparency; under SourceOver a transparent fill
    // would change nothing.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(this->rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const int w = width();
    const int h = height();
    painter.setPen(QPen(Qt::green, LINE_WIDTH, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // The pen is centred on its path, so the path moves in by 3 / 2 = 1 pixel: the left line then
    // covers columns 0 to 2 instead of being cut off.
    painter.drawRect(QRect(QPoint(LINE_WIDTH / 2, LINE_WIDTH / 2),
                           QPoint(w - 1 - LINE_WIDTH / 2, h - 1 - LINE_WIDTH / 2)));

    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Noto Sans CJK SC")});
    font.setBold(true);
    font.setPointSize(border_label_point_size(rect_.width));
    painter.setFont(font);
    const CornerLabels labels = border_labels(rect_);
    const QFontMetrics metrics(font);
    const auto draw = [&](const std::string& text, int anchor_x, int middle_y, Qt::Alignment side) {
        const QString label = QString::fromStdString(text);
        const int text_width = metrics.horizontalAdvance(label);
        // For right-hand labels the anchor is the right edge: in a window 300 wide it is 290, and
        // a text 80 wide starts at 210.
        const int left = side == Qt::AlignLeft ? anchor_x : anchor_x - text_width;
        painter.drawText(QRect(left, middle_y - metrics.height() / 2, text_width, metrics.height()),
                         Qt::AlignVCenter | side, label);
    };
    draw(labels.top_left, LABEL_SIDE_PX, TOP_LABEL_MIDDLE_PX, Qt::AlignLeft);
    draw(labels.top_right, w - LABEL_SIDE_PX, TOP_LABEL_MIDDLE_PX, Qt::AlignRight);
    draw(labels.bottom_left, LABEL_SIDE_PX, h - BOTTOM_LABEL_MIDDLE_FROM_BOTTOM_PX, Qt::AlignLeft);
    draw(labels.bottom_right, w - LABEL_SIDE_PX, h - BOTTOM_LABEL_MIDDLE_FROM_BOTTOM_PX,
         Qt::AlignRight);
}

void RegionBorderWindow::closeEvent(QCloseEvent* event) {
    // A close request from the window system: the owner decides.
    if (on_close_request_ && event->spontaneous()) {
        // Ignoring the event keeps the border up until the callback's side removes it.
        event->ignore();
        on_close_request_();
        return;
    }
    event->accept();
}

}  // namespace region
