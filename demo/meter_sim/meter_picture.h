#pragma once

#include <cstdint>

#include <opencv2/core.hpp>

namespace meter_sim {

// The simulator's picture, drawn with OpenCV so that the window, the template
// file and the tests share one drawing: a textured court-like background with a
// meter panel (a bar whose fill climbs towards a target line and a marker riding
// on the fill's edge). At the release moment the panel flashes a picture of its
// own (gold frame, striped green bar, "PERFECT"), which nothing else resembles.
//
// All coordinates are window pixels, origin at the window's top-left.

inline constexpr int WINDOW_WIDTH_PX = 560;
inline constexpr int WINDOW_HEIGHT_PX = 400;

// The meter panel (its borders reach a little beyond it).
inline const cv::Rect PANEL_RECT{130, 300, 300, 64};

// The template: the panel with a margin of background around it. The meter
// draws nothing outside it, so it is also the only area that changes from one
// frame to the next.
inline constexpr int TEMPLATE_MARGIN_PX = 6;
inline const cv::Rect TEMPLATE_RECT{
    PANEL_RECT.x - TEMPLATE_MARGIN_PX, PANEL_RECT.y - TEMPLATE_MARGIN_PX,
    PANEL_RECT.width + 2 * TEMPLATE_MARGIN_PX, PANEL_RECT.height + 2 * TEMPLATE_MARGIN_PX};

// Fill fraction at which the release picture is shown.
inline constexpr double TARGET_FILL = 0.8;

enum class MeterPhase { Filling, Release };
// Which meter's release picture: the dunk meter's (gold, "PERFECT") or the
// free-throw meter's (purple, vertical bars, "SWISH"), which match each other badly.
enum class MeterKind { Dunk, FreeThrow };

struct MeterState {
    MeterPhase phase = MeterPhase::Filling;
    double fill = 0.0;                 // 0 (empty) to 1 (full); ignored for the release picture
    MeterKind kind = MeterKind::Dunk;  // the release picture's meter
};

// The background of the whole window (BGR, WINDOW_WIDTH_PX x WINDOW_HEIGHT_PX),
// the same for every call.
cv::Mat render_background();

// Draws the panel for `state` into `frame` (a copy of render_background()).
void draw_meter(cv::Mat& frame, const MeterState& state);

// The whole window for `state`.
cv::Mat render_frame(const MeterState& state);

// The template picture: TEMPLATE_RECT of the release frame.
cv::Mat render_release_template(MeterKind kind = MeterKind::Dunk);

}  // namespace meter_sim
