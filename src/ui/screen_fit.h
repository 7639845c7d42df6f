#pragma once

#include <functional>

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class QScrollArea;
class QWidget;

namespace ui {

// The size a window whose content scrolls takes in a work area: the content's
// own size while it fits, else as much as the work area gives, with a scroll
// bar on the side that is short (and its width or height added on the other).
struct ScreenFitSize {
    QSize window;  // client area
    bool scrolls_vertically = false;
    bool scrolls_horizontally = false;
};

// `decoration` is what the window's frame adds (title bar, borders);
// `scroll_bar_px` the thickness of a scroll bar. Logical pixels.
ScreenFitSize fit_in_work_area(QSize content, QSize decoration, int scroll_bar_px,
                               const QRect& available);

// Where a frame of `frame.size()` goes so that it lies inside `available`:
// moved the least way in, its top-left kept visible when it is larger.
QPoint keep_inside(const QRect& frame, const QRect& available);

// Keeps a top-level window with scrolling content inside its screen's work
// area: sized to the content while it fits (no scroll bar then), shrunk to the
// work area with the content scrolling when it does not, and moved back
// inside when its frame reaches over an edge. Follows the content as it grows
// or shrinks and refits when the window is shown. GUI thread only.
class ScreenFit : public QObject {
    Q_OBJECT
  public:
    // The work area to fit into, desktop coordinates.
    using WorkArea = std::function<QRect()>;

    ScreenFit(QWidget& window, QScrollArea& scroll, QWidget& content);

    // Fits into the work area: that of the window's screen unless another
    // source was set.
    void fit();
    // Takes the work area from `work_area` from now on, and fits.
    void set_work_area(WorkArea work_area);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QSize decoration() const;
    void fit_into(const QRect& available);

    QWidget& window_;
    QScrollArea& scroll_;
    QWidget& content_;
    WorkArea work_area_;
    bool fitting_ = false;
};

}  // namespace ui
