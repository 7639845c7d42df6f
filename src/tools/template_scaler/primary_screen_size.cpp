#include "tools/template_scaler/primary_screen_size.h"

#include <cmath>
#include <stdexcept>

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

#include "platform/monitors.h"
#include "platform/platform_error.h"

namespace template_scaler {
namespace {

// Qt measures screens in device-independent pixels.
PixelSize qt_primary_screen_size() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        throw std::runtime_error("找不到屏幕");
    }
    const QRect geometry = screen->geometry();
    const double ratio = screen->devicePixelRatio();
    return {std::llround(geometry.width() * ratio), std::llround(geometry.height() * ratio)};
}

}  // namespace

PixelSize primary_screen_size() {
    // The monitor list gives physical pixels, primary first; it throws when
    // the system cannot be asked.
    const auto monitors = platform::open_monitor_enumerator()->enumerate_monitors();
    if (monitors.empty()) {
        return qt_primary_screen_size();
    }
    return {monitors.front().width, monitors.front().height};
}

}  // namespace template_scaler
