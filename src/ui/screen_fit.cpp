#include "ui/screen_fit.h"

#include <algorithm>

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

namespace ui {
namespace {

// Before the window has a frame of its own (not yet shown, or a platform
// that reports none) its title bar is not known; this much is kept free
// for it, so that a fitted window is never taller than the screen with it.
constexpr int ASSUMED_TITLE_BAR_PX = 32;

}  // namespace

ScreenFitSize fit_in_work_area(QSize content, QSize decoration, int scroll_bar_px,
                               const QRect& available) {
    const QSize room = available.size().shrunkBy({0, 0, decoration.width(), decoration.height()});
    ScreenFitSize fit;
    fit.scrolls_vertically = content.height() > room.height();
    int width = content.width() + (fit.scrolls_vertically ? scroll_bar_px : 0);
    fit.scrolls_horizontally = width > room.width();
    int height = content.height() + (fit.scrolls_horizontally ? scroll_bar_px : 0);
    if (!fit.scrolls_vertically && height > room.height()) {
        // The horizontal bar took the last of the height.
        fit.scrolls_vertically = true;
        width += scroll_bar_px;
    }
    fit.window = QSize(std::max(1, std::min(width, room.width())),
                       std::max(1, std::min(height, room.height())));
    return fit;
}

QPoint keep_inside(const QRect& frame, const QRect& available) {
    const int x =
        std::max(available.left(), std::min(frame.left(), available.right() + 1 - frame.width()));
    const int y =
        std::max(available.top(), std::min(frame.top(), available.bottom() + 1 - frame.height()));
    return {x, y};
}

ScreenFit::ScreenFit(QWidget& window, QScrollArea& scroll, QWidget& content)
    : QObject(&window), window_(window), scroll_(scroll), content_(content) {
    window_.installEventFilter(this);
    content_.installEventFilter(this);
}

QSize ScreenFit::decoration() const {
    const QSize frame = window_.frameGeometry().size() - window_.geometry().size();
    if (window_.isVisible() && frame.height() > 0) return frame;
    return {frame.width(), std::max(frame.height(), ASSUMED_TITLE_BAR_PX)};
}

void ScreenFit::set_work_area(WorkArea work_area) {
    work_area_ = std::move(work_area);
    fit();
}

void ScreenFit::fit() {
    if (work_area_) {
        fit_into(work_area_());
        return;
    }
    const QScreen* screen = window_.screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    fit_into(screen->availableGeometry());
}

void ScreenFit::fit_into(const QRect& available) {
    if (fitting_) return;
    fitting_ = true;
    const QSize content = content_.sizeHint().expandedTo(content_.minimumSize());
    const int bar_px = scroll_.verticalScrollBar()->sizeHint().width();
    const ScreenFitSize fit = fit_in_work_area(content, decoration(), bar_px, available);
    scroll_.setVerticalScrollBarPolicy(fit.scrolls_vertically ? Qt::ScrollBarAlwaysOn
                                                              : Qt::ScrollBarAlwaysOff);
    scroll_.setHorizontalScrollBarPolicy(fit.scrolls_horizontally ? Qt::ScrollBarAlwaysOn
                                                                  : Qt::ScrollBarAlwaysOff);
    window_.setFixedSize(fit.window);
    // move() places the frame's top-left.
    const QRect frame(window_.frameGeometry().topLeft(), fit.window + decoration());
    const QPoint inside = keep_inside(frame, available);
    if (inside != frame.topLeft()) window_.move(inside);
    fitting_ = false;
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &content_ && event->type() == QEvent::Resize) {
        fit();
    } else if (watched == &window_ && event->type() == QEvent::Show) {
        // Once the platform has given the window its frame and place.
        QTimer::singleShot(0, this, [this] { fit(); });
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ui
