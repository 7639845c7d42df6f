/*
 * Converts between desktop pixels, which are physical and counted from the primary screen's
 * top-left, and Qt's scaled coordinates. Each conversion picks the screen that holds the point, or
 * the nearest one, and scales the offset from that screen's corner by its pixel ratio. The screen
 * list must start with the primary, which current_screens ensures; with an empty list, coordinates
 * come back unchanged.
 */
#include "ui/desktop_coordinates.h"

#include <cmath>
#include <limits>

#include <QGuiApplication>
#include <QScreen>

namespace ui {
namespace {

int rounded(double value) {
    return static_cast<int>(std::lround(value));
}

// The screen's physical rectangle in the window system's coordinates.
QRect physical_rect(const ScreenScale& screen) {
    return QRect(screen.geometry.topLeft(),
                 QSize(rounded(screen.geometry.width() * screen.device_pixel_ratio),
                       rounded(screen.geometry.height() * screen.device_pixel_ratio)));
}

// Zero inside the rectangle. QRect's right and bottom are the last pixels inside it, so both edges
// count as inside.
long long squared_distance(const QRect& rect, QPoint point) {
    const long long dx = point.x() < rect.left()    ? rect.left() - point.x()
                         : point.x() > rect.right() ? point.x() - rect.right()
                                                    : 0;
    const long long dy = point.y() < rect.top()      ? rect.top() - point.y()
                         : point.y() > rect.bottom() ? point.y() - rect.bottom()
                                                     : 0;
    return dx * dx + dy * dy;
}

// The screen whose rectangle (as `rect_of` gives it) contains the point, else
// the nearest one.
template <typename RectOf>
const ScreenScale& screen_at(const std::vector<ScreenScale>& screens, QPoint point,
                             RectOf rect_of) {
    // Needs a non-empty list, which the callers check first.
    const ScreenScale* best = &screens.front();
    long long best_distance = std::numeric_limits<long long>::max();
    for (const ScreenScale& screen : screens) {
        const long long distance = squared_distance(rect_of(screen), point);
        // The strict comparison lets the earlier screen win a tie, so the primary is preferred.
        if (distance < best_distance) {
            best = &screen;
            best_distance = distance;
        }
    }
    return *best;
}

// Desktop pixels are physical pixels relative to the primary's top-left.
QPoint physical_origin(const std::vector<ScreenScale>& screens) {
    return screens.front().geometry.topLeft();
}

// For a screen at x = 1920 with ratio 1.5, physical x = 2220 is 300 px in, which becomes 200,
// giving 2120.
QPoint physical_to_qt(QPoint physical, const ScreenScale& screen) {
    const QPoint origin = screen.geometry.topLeft();
    const QPoint offset = physical - origin;
    return origin + QPoint(rounded(offset.x() / screen.device_pixel_ratio),
                           rounded(offset.y() / screen.device_pixel_ratio));
}

}  // namespace

QPoint desktop_to_qt(QPoint desktop_px, const std::vector<ScreenScale>& screens) {
    if (screens.empty()) return desktop_px;
    const QPoint physical = desktop_px + physical_origin(screens);
    return physical_to_qt(physical, screen_at(screens, physical, physical_rect));
}

QRect desktop_to_qt(QRect desktop_px, const std::vector<ScreenScale>& screens) {
    if (screens.empty()) return desktop_px;
    const QRect physical = desktop_px.translated(physical_origin(screens));
    // The centre picks one screen for the whole rectangle, so one that straddles two screens is
    // scaled by a single ratio.
    const ScreenScale& screen = screen_at(screens, physical.center(), physical_rect);
    const double ratio = screen.device_pixel_ratio;
    return QRect(physical_to_qt(physical.topLeft(), screen),
                 QSize(rounded(physical.width() / ratio), rounded(physical.height() / ratio)));
}

// The screen is looked up by its Qt geometry here, since the input is not yet in physical pixels.
QPoint qt_to_desktop(QPoint qt_point, const std::vector<ScreenScale>& screens) {
    if (screens.empty()) return qt_point;
    const ScreenScale& screen =
        screen_at(screens, qt_point, [](const ScreenScale& s) { return s.geometry; });
    const QPoint origin = screen.geometry.topLeft();
    const QPoint offset = qt_point - origin;
    const QPoint physical = origin + QPoint(rounded(offset.x() * screen.device_pixel_ratio),
                                            rounded(offset.y() * screen.device_pixel_ratio));
    return physical - physical_origin(screens);
}

std::vector<ScreenScale> current_screens() {
    std::vector<ScreenScale> screens;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr) return screens;
    // Goes first because physical_origin reads the front entry; the loop then skips it to avoid a
    // duplicate.
    screens.push_back({primary->geometry(), primary->devicePixelRatio()});
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary) screens.push_back({screen->geometry(), screen->devicePixelRatio()});
    }
    return screens;
}

// The screens are queried on each call, so a changed layout or scale takes effect at once.
QPoint desktop_to_qt(QPoint desktop_px) {
    return desktop_to_qt(desktop_px, current_screens());
}

QRect desktop_to_qt(QRect desktop_px) {
    return desktop_to_qt(desktop_px, current_screens());
}

QPoint qt_to_desktop(QPoint qt_point) {
    return qt_to_desktop(qt_point, current_screens());
}

}  // namespace ui
