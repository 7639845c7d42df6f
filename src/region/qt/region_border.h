#pragma once

#include <functional>

#include <QWidget>

#include "region/region_geometry.h"

namespace region {

// An always-on-top frame just outside the detection region with its corner
// coordinates. The window is shaped to its line and label glyphs (a mask), so
// it never covers a pixel of the region itself: the game stays visible without
// a compositor, and detection frames never contain the frame. Mouse input
// passes through it. Placed in desktop pixels.
class RegionBorderWindow : public QWidget {
    Q_OBJECT
  public:
    RegionBorderWindow(const DesktopRect& rect, std::function<void()> on_close_request,
                       QWidget* owner);

    const DesktopRect& region() const { return rect_; }

    // Line width, outside the region on every side.
    static constexpr int LINE_WIDTH = 3;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // Draws the line and the labels; the same drawing makes the mask.
    void draw_frame(QPainter& painter, const QColor& colour) const;

    DesktopRect rect_;
    std::function<void()> on_close_request_;
    QFont font_;
    int label_band_ = 0;  // height of the label rows above and below the line
};

}  // namespace region
