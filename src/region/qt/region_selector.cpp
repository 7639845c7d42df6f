#include "region/qt/region_selector.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "common/console.h"
#include "ui/desktop_coordinates.h"

namespace region {
namespace {

// Without a frozen grab: a translucent black window (dark where no compositor
// blends it). With one: the grab under black at this alpha, the same look.
constexpr double OVERLAY_OPACITY = 0.3;
constexpr int DIM_ALPHA = 77;  // OVERLAY_OPACITY * 255: the desktop stays at 70 %
// The help text sits in the corner of the pointer's monitor farthest from the
// pointer, this far in from the edges, so that it never covers the meter the
// player is about to select.
constexpr int HELP_CORNER_INSET_PX = 24;
constexpr int RECT_LINE_WIDTH = 2;
constexpr int HELP_POINT_SIZE = 24;
constexpr int SIZE_INFO_POINT_SIZE = 12;
constexpr int RAISE_REPEATS = 3;
constexpr int RAISE_INTERVAL_MS = 10;
constexpr int GRAB_RETRY_MS = 20;
const char* const HELP_TEXT = "按住鼠标左键选择区域\nESC键取消";

QFont overlay_font(int point_size) {
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Noto Sans CJK SC")});
    font.setPointSize(point_size);
    return font;
}

// Draws a block of lines aligned left in the corner of `area` farthest from
// `pointer`.
void draw_corner_block(QPainter& painter, const QString& text, const QRect& area, QPoint pointer) {
    const QRectF box =
        painter.fontMetrics().boundingRect(QRect(0, 0, 10000, 10000), Qt::AlignLeft, text);
    const bool pointer_left = pointer.x() < area.center().x();
    const bool pointer_top = pointer.y() < area.center().y();
    const double x = pointer_left ? area.right() - HELP_CORNER_INSET_PX - box.width()
                                  : area.left() + HELP_CORNER_INSET_PX;
    const double y = pointer_top ? area.bottom() - HELP_CORNER_INSET_PX - box.height()
                                 : area.top() + HELP_CORNER_INSET_PX;
    painter.drawText(QRectF(x, y, box.width(), box.height()), Qt::AlignLeft, text);
}

// Draws a block of lines aligned left, the block centred on `centre`.
void draw_centred_block(QPainter& painter, const QString& text, QPointF centre) {
    const QRectF box =
        painter.fontMetrics().boundingRect(QRect(0, 0, 10000, 10000), Qt::AlignLeft, text);
    const QRectF placed(centre.x() - box.width() / 2, centre.y() - box.height() / 2, box.width(),
                        box.height());
    painter.drawText(placed, Qt::AlignLeft, text);
}

QPoint desktop_position(const QMouseEvent* event) {
    return ui::qt_to_desktop(event->globalPosition().toPoint());
}

}  // namespace

RegionSelector::RegionSelector(Callback callback, const std::vector<DesktopRect>& monitors,
                               QImage frozen_desktop)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
      callback_(std::move(callback)),
      frozen_(std::move(frozen_desktop)) {
    setAttribute(Qt::WA_DeleteOnClose);
    if (const auto bounds = bounds_of(monitors)) {
        bounds_ = *bounds;
    } else {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QSize size = screen ? screen->size() * screen->devicePixelRatio() : QSize(1920, 1080);
        bounds_ = {0, 0, size.width(), size.height()};
    }
    for (const DesktopRect& m : monitors) monitors_.push_back(QRect(m.x, m.y, m.width, m.height));
    setMouseTracking(true);  // the help text keeps away from the pointer
    if (frozen_.isNull()) setWindowOpacity(OVERLAY_OPACITY);
    setStyleSheet(QStringLiteral("background: black;"));
    setAutoFillBackground(true);
    setCursor(Qt::CrossCursor);
    setGeometry(ui::desktop_to_qt(QRect(bounds_.x, bounds_.y, bounds_.width, bounds_.height)));
    show();
    raise();
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
    // Some window managers stack a new window below the game for a moment;
    // raise it again a few times without blocking the GUI thread.
    for (int i = 1; i <= RAISE_REPEATS; ++i) {
        QTimer::singleShot(i * RAISE_INTERVAL_MS, this, [this] {
            raise();
            activateWindow();
            take_keyboard();
        });
    }
}

RegionSelector::~RegionSelector() {
    releaseKeyboard();
}

void RegionSelector::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    take_keyboard();
}

void RegionSelector::take_keyboard() {
    // The grab needs a mapped window; it is taken again after each raise, in
    // case the first attempt came before the window system showed it.
    if (keyboard_grabbed_ || !isVisible()) return;
    grabKeyboard();  // routes key events to this widget
    // The window system's grab needs the window mapped; until it is taken,
    // try again shortly (without blocking the GUI thread).
    keyboard_grabbed_ = windowHandle() && windowHandle()->setKeyboardGrabEnabled(true);
    if (!keyboard_grabbed_ && grab_attempts_left_-- > 0) {
        QTimer::singleShot(GRAB_RETRY_MS, this, [this] { take_keyboard(); });
    }
}

QPoint RegionSelector::to_overlay(QPoint desktop) const {
    return ui::desktop_to_qt(desktop) - geometry().topLeft();
}

void RegionSelector::on_click(QPoint desktop) {
    show_help_ = false;
    start_ = desktop;
    update();
}

void RegionSelector::on_drag(QPoint desktop) {
    if (!start_) {
        return;
    }
    current_rect_ = rect_from_drag(start_->x(), start_->y(), desktop.x(), desktop.y());
    update();
}

void RegionSelector::on_release(QPoint desktop) {
    if (released_) {
        return;
    }
    released_ = true;
    if (start_) {
        const DesktopRect rect = rect_from_drag(start_->x(), start_->y(), desktop.x(), desktop.y());
        if (is_acceptable_selection(rect)) {
            common::stdout_console().print_line(
                "选择区域: X=" + std::to_string(rect.x) + ", Y=" + std::to_string(rect.y) +
                ", 宽=" + std::to_string(rect.width) + ", 高=" + std::to_string(rect.height));
            try {
                if (callback_) callback_(rect.x, rect.y, rect.width, rect.height);
            } catch (const std::exception& e) {
                common::stdout_console().print_line(std::string("更新区域时出错: ") + e.what());
            }
            emit selection_accepted(rect);
        }
    }
    releaseKeyboard();
    close();
}

void RegionSelector::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (frozen_.isNull()) {
        painter.fillRect(rect(), Qt::black);
    } else {
        painter.drawImage(rect(), frozen_);
        painter.fillRect(rect(), QColor(0, 0, 0, DIM_ALPHA));
    }
    if (show_help_) {
        painter.setPen(Qt::white);
        painter.setFont(overlay_font(HELP_POINT_SIZE));
        const QPoint pointer = ui::qt_to_desktop(QCursor::pos());
        QRect monitor(bounds_.x, bounds_.y, bounds_.width, bounds_.height);
        for (const QRect& m : monitors_) {
            if (m.contains(pointer)) monitor = m;
        }
        const QRect area(to_overlay(monitor.topLeft()),
                         to_overlay(monitor.topLeft() + QPoint(monitor.width(), monitor.height())) -
                             QPoint(1, 1));
        draw_corner_block(painter, QString::fromUtf8(HELP_TEXT), area, to_overlay(pointer));
    }
    if (current_rect_) {
        const DesktopRect& r = *current_rect_;
        const QPoint top_left = to_overlay(QPoint(r.x, r.y));
        const QPoint bottom_right = to_overlay(QPoint(r.x + r.width, r.y + r.height));
        if (!frozen_.isNull()) {
            // The selection undimmed: the grab's pixels, one to one in desktop pixels.
            const QRect source(r.x - bounds_.x, r.y - bounds_.y, r.width, r.height);
            painter.drawImage(QRect(top_left, QSize(bottom_right.x() - top_left.x(),
                                                    bottom_right.y() - top_left.y())),
                              frozen_, source);
        }
        painter.setPen(QPen(Qt::green, RECT_LINE_WIDTH));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(top_left, bottom_right));
        painter.setPen(Qt::white);
        painter.setFont(overlay_font(SIZE_INFO_POINT_SIZE));
        const QPoint anchor = to_overlay(QPoint(r.x, r.y - SIZE_INFO_ABOVE_PX));
        const double centre_x = anchor.x() + (bottom_right.x() - top_left.x()) / 2.0;
        draw_centred_block(painter, QString::fromStdString(size_info_text(r)),
                           QPointF(centre_x, anchor.y()));
    }
}

void RegionSelector::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) on_click(desktop_position(event));
}

void RegionSelector::mouseMoveEvent(QMouseEvent* event) {
    if (show_help_) update();  // the help text may change corners
    if (event->buttons() & Qt::LeftButton) on_drag(desktop_position(event));
}

void RegionSelector::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) on_release(desktop_position(event));
}

void RegionSelector::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        released_ = true;
        releaseKeyboard();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace region
