#pragma once

#include <vector>

#include <QPoint>
#include <QRect>

namespace ui {

// Converts between virtual-desktop physical pixels (origin at the primary
// monitor's top-left, what the grabber and every shown number use) and Qt's
// window coordinates (device-independent pixels, origin wherever the window
// system puts it: on X11 the top-left of all monitors together).
//
// Each screen converts with its own scale factor: Qt keeps a screen's top-left
// at its physical position and scales only what lies inside it, so a point on
// screen S is S.topLeft + (physical - S.topLeft) / S.ratio in Qt's units. A
// point belongs to the screen that contains it (a rectangle: the screen that
// contains its centre, as Qt decides for windows), else to the nearest one.

// One screen as Qt reports it.
struct ScreenScale {
    QRect geometry;  // QScreen::geometry(): Qt's window coordinates
    double device_pixel_ratio = 1.0;
};

// The conversions for a given list of screens, primary first (tests give
// their own layouts). An empty list converts one to one.
QPoint desktop_to_qt(QPoint desktop_px, const std::vector<ScreenScale>& screens);
QRect desktop_to_qt(QRect desktop_px, const std::vector<ScreenScale>& screens);
QPoint qt_to_desktop(QPoint qt_point, const std::vector<ScreenScale>& screens);

// The same for the screens of the running application. GUI thread only.
std::vector<ScreenScale> current_screens();
QPoint desktop_to_qt(QPoint desktop_px);
QRect desktop_to_qt(QRect desktop_px);
QPoint qt_to_desktop(QPoint qt_point);

}  // namespace ui
