#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include "region/region_geometry.h"

namespace region {

// The dimmed overlay over every monitor on which the user drags the detection
// region. Built and shown by its constructor; closes itself after a release or
// Escape and is then deleted. Positions are taken as desktop coordinates from
// the pointer's screen position, so the reported rectangle does not depend on
// where the window system put the overlay. GUI thread only.
//
// It shows a frozen grab of the desktop taken before it opened, dimmed, with
// the selection drawn bright: an opaque window that looks the same with or
// without a compositing window manager. Without a grab it falls back to a
// translucent black window. While open it holds the keyboard grab, so Escape
// reaches it whichever window had the focus.
class RegionSelector : public QWidget {
    Q_OBJECT
  public:
    using Callback = std::function<void(int x, int y, int width, int height)>;

    // `monitors` in desktop pixels; empty means the toolkit's screen at (0, 0).
    // `frozen_desktop`: the grab of the monitors' bounds, or a null image.
    RegionSelector(Callback callback, const std::vector<DesktopRect>& monitors,
                   QImage frozen_desktop = {});
    ~RegionSelector() override;

    // Bounds of the overlay in desktop pixels.
    const DesktopRect& overlay_bounds() const { return bounds_; }
    const QImage& frozen_desktop() const { return frozen_; }

    void on_click(QPoint desktop);
    void on_drag(QPoint desktop);
    void on_release(QPoint desktop);

  signals:
    // The accepted rectangle, after the callback; for the plain preview grab.
    void selection_accepted(DesktopRect rect);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    QPoint to_overlay(QPoint desktop) const;
    void take_keyboard();

    Callback callback_;
    DesktopRect bounds_;
    QImage frozen_;
    bool show_help_ = true;
    std::vector<QRect> monitors_;  // desktop pixels
    std::optional<QPoint> start_;
    std::optional<DesktopRect> current_rect_;
    bool released_ = false;
    bool keyboard_grabbed_ = false;
    int grab_attempts_left_ = 100;
};

}  // namespace region
