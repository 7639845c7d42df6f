#include "ui/window_placement.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <utility>

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace ui {
namespace {

QPointer<QWidget>& anchor_slot() {
    static QPointer<QWidget> anchor;
    return anchor;
}

// Slides `rect` (not larger than `area`) into `area`.
QRect clamped_into(QRect rect, const QRect& area) {
    rect.moveLeft(std::clamp(rect.left(), area.left(), area.right() - rect.width() + 1));
    rect.moveTop(std::clamp(rect.top(), area.top(), area.bottom() - rect.height() + 1));
    return rect;
}

long long overlap_area(const QRect& a, const QRect& b) {
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : static_cast<long long>(common.width()) * common.height();
}

}  // namespace

QRect place_beside(const QRect& anchor, QSize size, const QRect& available, int gap_px) {
    size = size.boundedTo(available.size());
    const int w = size.width();
    const int h = size.height();
    const std::array<QRect, 4> sides = {
        QRect(anchor.right() + 1 + gap_px, anchor.top(), w, h),    // right
        QRect(anchor.left() - gap_px - w, anchor.top(), w, h),     // left
        QRect(anchor.left(), anchor.bottom() + 1 + gap_px, w, h),  // below
        QRect(anchor.left(), anchor.top() - gap_px - h, w, h),     // above
    };
    QRect best;
    long long best_overlap = std::numeric_limits<long long>::max();
    for (const QRect& side : sides) {
        const QRect inside = clamped_into(side, available);
        const long long overlap = overlap_area(inside, anchor);
        if (overlap == 0) return inside;
        if (overlap < best_overlap) {
            best_overlap = overlap;
            best = inside;
        }
    }
    // No side has room: of the four corners of the work area, the one that
    // covers the least of the anchor, if it beats the sides.
    const std::array<QPoint, 4> corners = {
        available.topLeft(), QPoint(available.right() - w + 1, available.top()),
        QPoint(available.left(), available.bottom() - h + 1),
        QPoint(available.right() - w + 1, available.bottom() - h + 1)};
    for (const QPoint& corner : corners) {
        const QRect candidate(corner, size);
        const long long overlap = overlap_area(candidate, anchor);
        if (overlap < best_overlap) {
            best_overlap = overlap;
            best = candidate;
        }
    }
    return best;
}

QRect place_beside(const QRect& anchor, QSize size, const QRect& available,
                   const std::vector<QRect>& keep_clear, int gap_px) {
    if (keep_clear.empty()) return place_beside(anchor, size, available, gap_px);
    size = size.boundedTo(available.size());
    // The anchor first: a place over the control window loses to any place
    // that covers only other windows or the region.
    const auto cost = [&](const QRect& candidate) {
        long long others = 0;
        for (const QRect& other : keep_clear) others += overlap_area(candidate, other);
        return std::pair<long long, long long>(overlap_area(candidate, anchor), others);
    };
    std::vector<QRect> bases{anchor};
    bases.insert(bases.end(), keep_clear.begin(), keep_clear.end());
    const std::pair<long long, long long> free_place(0, 0);
    QRect best = place_beside(anchor, size, available, gap_px);
    std::pair<long long, long long> best_cost = cost(best);
    if (best_cost == free_place) return best;
    for (const QRect& base : bases) {
        if (base.isEmpty()) continue;
        // Aligned with either edge of the base, so that a window can sit
        // beside a neighbour that is shorter or narrower than itself.
        const int w = size.width();
        const int h = size.height();
        const std::array<QRect, 8> sides = {
            QRect(base.right() + 1 + gap_px, base.top(), w, h),
            QRect(base.right() + 1 + gap_px, base.bottom() - h + 1, w, h),
            QRect(base.left() - gap_px - w, base.top(), w, h),
            QRect(base.left() - gap_px - w, base.bottom() - h + 1, w, h),
            QRect(base.left(), base.bottom() + 1 + gap_px, w, h),
            QRect(base.right() - w + 1, base.bottom() + 1 + gap_px, w, h),
            QRect(base.left(), base.top() - gap_px - h, w, h),
            QRect(base.right() - w + 1, base.top() - gap_px - h, w, h),
        };
        for (const QRect& side : sides) {
            const QRect inside = clamped_into(side, available);
            const std::pair<long long, long long> c = cost(inside);
            if (c == free_place) return inside;
            if (c < best_cost) {
                best_cost = c;
                best = inside;
            }
        }
    }
    return best;
}

namespace {

QRect& keep_clear_region_slot() {
    static QRect region;
    return region;
}

}  // namespace

void set_keep_clear_region(const QRect& region) {
    keep_clear_region_slot() = region;
}

bool covers_keep_clear_region(const QRect& frame) {
    return frame.intersects(keep_clear_region_slot());
}

void set_anchor_window(QWidget* window) {
    anchor_slot() = window;
}

QWidget* anchor_window() {
    return anchor_slot().data();
}

QWidget* message_box_parent() {
    QWidget* anchor = anchor_window();
    return anchor != nullptr ? anchor : QApplication::activeWindow();
}

namespace {

// Where place_beside_anchor puts `window`: its frame, the decoration around
// its client area, and what of the places it keeps clear of it covers.
struct AnchorPlacement {
    QRect frame;
    QMargins decoration;
    PlaceCover cover = PlaceCover::Anchor;
};

std::optional<AnchorPlacement> placement_beside_anchor(const QWidget& window) {
    QWidget* anchor = anchor_window();
    if (anchor == nullptr || anchor == &window) return std::nullopt;
    QScreen* screen = anchor->screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return std::nullopt;
    const QRect anchor_frame = anchor->frameGeometry();
    // The new window's frame is not known before it is shown: take the
    // anchor's decoration as the estimate.
    const QMargins decoration(anchor->geometry().left() - anchor_frame.left(),
                              anchor->geometry().top() - anchor_frame.top(),
                              anchor_frame.right() - anchor->geometry().right(),
                              anchor_frame.bottom() - anchor->geometry().bottom());
    const QSize frame_size = window.size().grownBy(decoration);
    std::vector<QRect> keep_clear;
    if (!keep_clear_region_slot().isEmpty()) keep_clear.push_back(keep_clear_region_slot());
    for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other == anchor || other == &window || !other->isVisible() || other->isMinimized() ||
            other->isFullScreen()) {
            continue;
        }
        // Frameless helpers (banner, border, overlay) come and go; windows do not.
        if (other->windowFlags().testFlag(Qt::FramelessWindowHint)) continue;
        keep_clear.push_back(other->frameGeometry());
    }
    AnchorPlacement placement;
    placement.frame =
        place_beside(anchor_frame, frame_size, screen->availableGeometry(), keep_clear);
    placement.decoration = decoration;
    // A window shrunk to the screen would not keep its size.
    if (placement.frame.size() != frame_size || placement.frame.intersects(anchor_frame)) {
        placement.cover = PlaceCover::Anchor;
    } else {
        const bool covers_other =
            std::any_of(keep_clear.begin(), keep_clear.end(),
                        [&](const QRect& other) { return placement.frame.intersects(other); });
        placement.cover = covers_other ? PlaceCover::OthersOnly : PlaceCover::Nothing;
    }
    return placement;
}

}  // namespace

void place_beside_anchor(QWidget& window) {
    const std::optional<AnchorPlacement> placement = placement_beside_anchor(window);
    if (!placement) return;
    const QSize client = placement->frame.size().shrunkBy(placement->decoration);
    if (client != window.size()) window.resize(client);
    window.move(placement->frame.topLeft());  // move() places the frame's top-left
}

PlaceCover place_cover_beside_anchor(const QWidget& window) {
    const std::optional<AnchorPlacement> placement = placement_beside_anchor(window);
    return placement ? placement->cover : PlaceCover::Anchor;
}

}  // namespace ui
