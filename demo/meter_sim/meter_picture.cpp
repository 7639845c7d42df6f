/*
 * Draws the simulator's window: a seeded wood texture with court lines, and over it the meter
 * panel, either filling or in its release look. render_frame lays draw_meter over a new
 * background, and render_release_template cuts its picture out of such a frame, so both come from
 * the same drawing calls. A caller that reuses a frame must restore the background around the
 * panel itself, because the two looks have borders of different width. Nothing is remembered
 * between calls.
 */
#include "meter_sim/meter_picture.h"

#include <algorithm>
#include <array>
#include <vector>

#include <opencv2/imgproc.hpp>

namespace meter_sim {
namespace {

// A fixed seed keeps the texture identical in the window, the template file
// and the tests.
constexpr std::uint64_t TEXTURE_SEED = 0x6d657465724cULL;
constexpr int PLANK_HEIGHT_PX = 22;
constexpr int PLANK_SHADE_SPREAD = 26;
constexpr int GRAIN_NOISE_SPREAD = 20;
const cv::Scalar WOOD_BASE_BGR{70, 130, 185};
const cv::Scalar COURT_LINE_BGR{235, 235, 235};
constexpr int COURT_LINE_THICKNESS_PX = 4;
constexpr int LANE_WIDTH_PX = 160;
constexpr int LANE_DEPTH_PX = 110;
constexpr int CIRCLE_RADIUS_PX = LANE_WIDTH_PX / 2;

const cv::Scalar PANEL_BGR{32, 28, 28};
const cv::Scalar PANEL_BORDER_BGR{110, 110, 110};
const cv::Scalar BAR_EMPTY_BGR{60, 48, 48};
const cv::Scalar BAR_FILL_BGR{0, 140, 255};
const cv::Scalar TARGET_LINE_BGR{255, 255, 255};
const cv::Scalar MARKER_BGR{240, 240, 240};
const cv::Scalar LABEL_BGR{190, 190, 190};

const cv::Scalar RELEASE_PANEL_BGR{250, 170, 20};
const cv::Scalar RELEASE_BORDER_BGR{255, 255, 255};
const cv::Scalar RELEASE_BAR_BGR{70, 230, 70};
const cv::Scalar RELEASE_STRIPE_BGR{20, 90, 20};
const cv::Scalar RELEASE_TEXT_BGR{10, 10, 10};
const cv::Scalar FREE_THROW_PANEL_BGR{150, 40, 120};
const cv::Scalar FREE_THROW_BAR_BGR{240, 240, 90};
const cv::Scalar FREE_THROW_STRIPE_BGR{90, 20, 60};
constexpr int FREE_THROW_STRIPE_PERIOD_PX = 18;
constexpr int FREE_THROW_STRIPE_PX = 7;

constexpr int BORDER_PX = 2;
// OpenCV centres a thick outline on the rectangle's edge, so about half of this width falls
// outside PANEL_RECT. It has to stay within TEMPLATE_MARGIN_PX, or the flash would mark pixels
// outside the repainted area.
constexpr int RELEASE_BORDER_PX = 4;
constexpr int BAR_INSET_X_PX = 14;
constexpr int BAR_TOP_PX = 30;
constexpr int BAR_HEIGHT_PX = 24;
constexpr int MARKER_TOP_PX = 12;
constexpr int MARKER_HALF_WIDTH_PX = 6;
constexpr int TARGET_LINE_TOP_PX = 24;
constexpr int TARGET_LINE_PX = 2;
constexpr int STRIPE_PERIOD_PX = 12;
constexpr int STRIPE_PX = 4;
constexpr double LABEL_SCALE = 0.4;
constexpr double RELEASE_TEXT_SCALE = 0.7;
constexpr int RELEASE_TEXT_THICKNESS = 2;
const cv::Point LABEL_OFFSET{14, 20};

// Shared by both looks so that their bars line up: with the panel at 130,300 and 300 wide, the bar
// starts at 144,330 and is 272 wide.
cv::Rect bar_rect() {
    return {PANEL_RECT.x + BAR_INSET_X_PX, PANEL_RECT.y + BAR_TOP_PX,
            PANEL_RECT.width - 2 * BAR_INSET_X_PX, BAR_HEIGHT_PX};
}

// Truncates as draw_filling does, so the marker meets the line exactly at TARGET_FILL: 0.8 * 272 =
// 217.6 gives 217, and 144 + 217 = 361.
int target_x() {
    const cv::Rect bar = bar_rect();
    return bar.x + static_cast<int>(TARGET_FILL * bar.width);
}

void draw_marker(cv::Mat& frame, int x) {
    const std::array<cv::Point, 3> triangle{
        cv::Point{x - MARKER_HALF_WIDTH_PX, PANEL_RECT.y + MARKER_TOP_PX},
        cv::Point{x + MARKER_HALF_WIDTH_PX, PANEL_RECT.y + MARKER_TOP_PX},
        cv::Point{x, PANEL_RECT.y + BAR_TOP_PX - 2}};
    cv::fillConvexPoly(frame, triangle.data(), static_cast<int>(triangle.size()), MARKER_BGR,
                       cv::LINE_8);
}

void draw_filling(cv::Mat& frame, double fill) {
    cv::rectangle(frame, PANEL_RECT, PANEL_BGR, cv::FILLED);
    cv::rectangle(frame, PANEL_RECT, PANEL_BORDER_BGR, BORDER_PX);
    cv::putText(frame, "SHOT METER", PANEL_RECT.tl() + LABEL_OFFSET, cv::FONT_HERSHEY_SIMPLEX,
                LABEL_SCALE, LABEL_BGR, 1, cv::LINE_8);
    const cv::Rect bar = bar_rect();
    cv::rectangle(frame, bar, BAR_EMPTY_BGR, cv::FILLED);
    // The clamp keeps fill and marker on the bar for fractions outside 0 to 1. Below 1/272 the
    // width truncates to 0 and the marker stands at the left end of an empty bar.
    const int fill_px = static_cast<int>(std::clamp(fill, 0.0, 1.0) * bar.width);
    if (fill_px > 0) {
        cv::rectangle(frame, cv::Rect{bar.x, bar.y, fill_px, bar.height}, BAR_FILL_BGR, cv::FILLED);
    }
    // Drawn after the fill, so the line stays visible once the fill has passed it.
    cv::rectangle(frame,
                  cv::Rect{target_x() - TARGET_LINE_PX / 2, PANEL_RECT.y + TARGET_LINE_TOP_PX,
                           TARGET_LINE_PX, bar.br().y - PANEL_RECT.y - TARGET_LINE_TOP_PX},
                  TARGET_LINE_BGR, cv::FILLED);
    draw_marker(frame, bar.x + fill_px);
}

void draw_release(cv::Mat& frame, MeterKind kind) {
    const bool dunk = kind == MeterKind::Dunk;
    cv::rectangle(frame, PANEL_RECT, dunk ? RELEASE_PANEL_BGR : FREE_THROW_PANEL_BGR, cv::FILLED);
    cv::rectangle(frame, PANEL_RECT, RELEASE_BORDER_BGR, RELEASE_BORDER_PX);
    const cv::Rect bar = bar_rect();
    cv::rectangle(frame, bar, dunk ? RELEASE_BAR_BGR : FREE_THROW_BAR_BGR, cv::FILLED);
    // A view that shares the frame's pixels: the loop counts from the bar's corner, yet writes
    // into the frame.
    cv::Mat bar_pixels = frame(bar);
    const cv::Scalar stripe = dunk ? RELEASE_STRIPE_BGR : FREE_THROW_STRIPE_BGR;
    const cv::Vec3b stripe_pixel(static_cast<uchar>(stripe[0]), static_cast<uchar>(stripe[1]),
                                 static_cast<uchar>(stripe[2]));
    // In row 0 the dunk stripes cover x 0 to 3 and 12 to 15; in row 1 the sum is one higher, so
    // they move one pixel left. The free-throw bars leave y out and stay upright: 0 to 6, 18 to
    // 24.
    for (int y = 0; y < bar.height; ++y) {
        for (int x = 0; x < bar.width; ++x) {
            // Diagonal stripes (dunk) or upright bars (free throw): nothing in
            // the filling meter has either texture.
            const bool on = dunk ? (x + y) % STRIPE_PERIOD_PX < STRIPE_PX
                                 : x % FREE_THROW_STRIPE_PERIOD_PX < FREE_THROW_STRIPE_PX;
            if (on) bar_pixels.at<cv::Vec3b>(y, x) = stripe_pixel;
        }
    }
    const std::string text = dunk ? "PERFECT" : "SWISH";
    int baseline = 0;
    const cv::Size size = cv::getTextSize(text, cv::FONT_HERSHEY_SIMPLEX, RELEASE_TEXT_SCALE,
                                          RELEASE_TEXT_THICKNESS, &baseline);
    const cv::Point origin{PANEL_RECT.x + (PANEL_RECT.width - size.width) / 2,
                           PANEL_RECT.y + BAR_TOP_PX - baseline};
    cv::putText(frame, text, origin, cv::FONT_HERSHEY_SIMPLEX, RELEASE_TEXT_SCALE,
                dunk ? RELEASE_TEXT_BGR : RELEASE_BORDER_BGR, RELEASE_TEXT_THICKNESS, cv::LINE_8);
    // The state's fill plays no part here: the marker stands on the target even if the picture
    // comes late, so the panel equals the template's.
    draw_marker(frame, target_x());
}

}  // namespace

cv::Mat render_background() {
    cv::Mat frame(WINDOW_HEIGHT_PX, WINDOW_WIDTH_PX, CV_8UC3);
    // One generator serves the shades first and the grain after them. Changing the order or number
    // of draws changes the texture, and a template file written earlier would no longer match in
    // its margin.
    cv::RNG rng(TEXTURE_SEED);
    for (int top = 0; top < WINDOW_HEIGHT_PX; top += PLANK_HEIGHT_PX) {
        const int shade = rng.uniform(-PLANK_SHADE_SPREAD, PLANK_SHADE_SPREAD + 1);
        // 400 is not a multiple of 22: the nineteenth plank starts at 396 and is cut to 4 rows,
        // which keeps the rectangle inside the frame.
        const int height = std::min(PLANK_HEIGHT_PX, WINDOW_HEIGHT_PX - top);
        frame(cv::Rect{0, top, WINDOW_WIDTH_PX, height})
            .setTo(WOOD_BASE_BGR + cv::Scalar::all(shade));
    }
    // Grain goes below zero, which 8-bit channels cannot hold, so the sum is made in signed 16
    // bits.
    cv::Mat grain(frame.size(), CV_16SC3);
    rng.fill(grain, cv::RNG::UNIFORM, -GRAIN_NOISE_SPREAD, GRAIN_NOISE_SPREAD + 1);
    cv::Mat wide;
    frame.convertTo(wide, CV_16SC3);
    wide += grain;
    wide.convertTo(frame, CV_8UC3);  // saturates
    // A free-throw lane and a circle, so the floor reads as a court.
    cv::circle(frame, {WINDOW_WIDTH_PX / 2, LANE_DEPTH_PX}, CIRCLE_RADIUS_PX, COURT_LINE_BGR,
               COURT_LINE_THICKNESS_PX, cv::LINE_AA);
    cv::rectangle(
        frame, cv::Rect{WINDOW_WIDTH_PX / 2 - LANE_WIDTH_PX / 2, 0, LANE_WIDTH_PX, LANE_DEPTH_PX},
        COURT_LINE_BGR, COURT_LINE_THICKNESS_PX, cv::LINE_AA);
    return frame;
}

void draw_meter(cv::Mat& frame, const MeterState& state) {
    if (state.phase == MeterPhase::Release) {
        draw_release(frame, state.kind);
    } else {
        draw_filling(frame, state.fill);
    }
}

cv::Mat render_frame(const MeterState& state) {
    cv::Mat frame = render_background();
    draw_meter(frame, state);
    return frame;
}

cv::Mat render_release_template(MeterKind kind) {
    // The clone gives the cut-out its own pixels; a bare view would keep the whole window's
    // picture alive.
    return render_frame({MeterPhase::Release, TARGET_FILL, kind})(TEMPLATE_RECT).clone();
}

}  // namespace meter_sim
