#include "tools/template_scaler/primary_screen_size.h"

#include <cmath>
#include <stdexcept>

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

namespace template_scaler {

PixelSize primary_screen_size() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        throw std::runtime_error("找不到屏幕");
    }
    // Qt measures screens in device-independent pixels.
    const QRect geometry = screen->geometry();
    const double ratio = screen->devicePixelRatio();
    return {std::llround(geometry.width() * ratio), std::llround(geometry.height() * ratio)};
}

}  // namespace template_scaler
