#pragma once

#include <functional>

#include <QWidget>

#include "region/region_geometry.h"

namespace region {

// A see-through, always-on-top frame around the detection region with its
// corner coordinates. Mouse input passes through the whole window, so clicks
// inside the frame reach the game beneath it. Placed in desktop pixels.
class RegionBorderWindow : public QWidget {
    Q_OBJECT
  public:
    RegionBorderWindow(const DesktopRect& rect, std::function<void()> on_close_request,
                       QWidget* owner);

    const DesktopRect& region() const { return rect_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    DesktopRect rect_;
    std::function<void()> on_close_request_;
};

}  // namespace region
