#pragma once

#include <vector>

#include <QRect>
#include <QSize>

class QWidget;

namespace ui {

inline constexpr int PLACEMENT_GAP_PX = 8;

// Where a new window of `size` (frame included) goes so that it stays clear
// of `anchor` (the control window's frame) and lies fully inside `available`
// (the work area of the anchor's screen). Tried in turn: right of the anchor,
// left of it, below it, above it, each aligned with the anchor's top or left
// edge and slid along that edge to stay inside. A window larger than the work
// area is shrunk to it. When no side has room, the place inside the work area
// that covers the least of the anchor wins. Logical pixels of one screen.
QRect place_beside(const QRect& anchor, QSize size, const QRect& available,
                   int gap_px = PLACEMENT_GAP_PX);

// The same, also keeping clear of `keep_clear` (other open windows, the
// detection region): the sides of the anchor are tried first, then the sides
// of each rectangle in `keep_clear` in turn, so that windows line up beside
// each other; the first place that covers none of them wins. When none is
// free, the place that covers the least of them together.
QRect place_beside(const QRect& anchor, QSize size, const QRect& available,
                   const std::vector<QRect>& keep_clear, int gap_px = PLACEMENT_GAP_PX);

// The detection region in Qt's window coordinates, which new windows avoid
// when there is room elsewhere; an empty rectangle for none. GUI thread only.
void set_keep_clear_region(const QRect& region);
// Whether `frame` (a window's frame, Qt's window coordinates) covers part of
// that region.
bool covers_keep_clear_region(const QRect& frame);

// The window that new windows keep clear of: the control window (or the
// template scaler's window in that program). GUI thread only.
void set_anchor_window(QWidget* window);
QWidget* anchor_window();

// The parent of a message box: the anchor window, so that QDialog centres the
// box on it whichever window has the focus (the game's, the capture window);
// the active window where there is no anchor. GUI thread only.
QWidget* message_box_parent();

// Moves `window` (a top-level about to be shown, or shown) beside the anchor
// window on the anchor's screen, clear of the other visible windows and of
// the detection region where there is room, shrinking it when it is larger
// than that screen's work area. Without an anchor nothing happens.
void place_beside_anchor(QWidget& window);
// What the place place_beside_anchor finds `window` at its present size
// covers: nothing, only other windows or the detection region, or the anchor
// (also without an anchor: there is no place to find).
enum class PlaceCover { Nothing, OthersOnly, Anchor };
PlaceCover place_cover_beside_anchor(const QWidget& window);

}  // namespace ui
