#pragma once

#include <QPoint>
#include <QRect>

namespace ui {

// Converts between virtual-desktop physical pixels (origin at the primary
// monitor's top-left, what the grabber and every shown number use) and Qt's
// window coordinates (device-independent pixels, origin wherever the window
// system puts it: on X11 the top-left of all monitors together). The primary
// screen's origin and device pixel ratio are used for the whole desktop, so
// screens with different scale factors are approximated. GUI thread only.
QPoint desktop_to_qt(QPoint desktop_px);
QRect desktop_to_qt(QRect desktop_px);
QPoint qt_to_desktop(QPoint qt_point);

}  // namespace ui
