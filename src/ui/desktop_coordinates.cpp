#include "ui/desktop_coordinates.h"

#include <cmath>

#include <QGuiApplication>
#include <QScreen>

namespace ui {
namespace {

struct PrimaryScreen {
    QPoint origin_qt;
    double device_pixel_ratio = 1.0;
};

PrimaryScreen primary_screen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return {};
    }
    return {screen->geometry().topLeft(), screen->devicePixelRatio()};
}

int to_qt_units(int physical_px, double ratio) {
    return static_cast<int>(std::lround(physical_px / ratio));
}

}  // namespace

QPoint desktop_to_qt(QPoint desktop_px) {
    const PrimaryScreen primary = primary_screen();
    return primary.origin_qt + QPoint(to_qt_units(desktop_px.x(), primary.device_pixel_ratio),
                                      to_qt_units(desktop_px.y(), primary.device_pixel_ratio));
}

QRect desktop_to_qt(QRect desktop_px) {
    const PrimaryScreen primary = primary_screen();
    return QRect(desktop_to_qt(desktop_px.topLeft()),
                 QSize(to_qt_units(desktop_px.width(), primary.device_pixel_ratio),
                       to_qt_units(desktop_px.height(), primary.device_pixel_ratio)));
}

QPoint qt_to_desktop(QPoint qt_point) {
    const PrimaryScreen primary = primary_screen();
    const QPoint offset = qt_point - primary.origin_qt;
    return QPoint(static_cast<int>(std::lround(offset.x() * primary.device_pixel_ratio)),
                  static_cast<int>(std::lround(offset.y() * primary.device_pixel_ratio)));
}

}  // namespace ui
