/*
 * Paints a moving court with players and, on request, a meter, as a function of time alone. The
 * court is drawn once into a tile wider than the window; each render copies a window-sized cut
 * from it, whose place follows a sideways pan and a vertical bob, then draws the players and last
 * the meter's box over them. Nothing is carried from one frame to the next, so times may be asked
 * for in any order and the same time and meter state give the same picture.
 */
#include "meter_sim/court_scene.h"

#include <array>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace meter_sim {
namespace {

constexpr std::uint64_t COURT_SEED = 0x636f757274ULL;
// The court tile: the pan wraps after PERIOD_PX; VERTICAL_SLACK_PX lets the
// camera bob up and down.
constexpr int PERIOD_PX = 1400;
constexpr int VERTICAL_SLACK_PX = 60;
constexpr int COURT_PLANK_HEIGHT_PX = 18;
constexpr int COURT_PLANK_SHADE_SPREAD = 22;
constexpr int NOISE_SPREAD = 14;
constexpr double GRAIN_AMPLITUDE = 9.0;
const cv::Scalar WOOD_BGR{60, 125, 190};
const cv::Scalar PAINT_BGR{40, 60, 150};
const cv::Scalar LINE_BGR{240, 240, 240};
constexpr int LINE_PX = 4;
// Camera: sideways at PAN_PX_PER_MS, bobbing BOB_PX with period BOB_PERIOD_MS.
constexpr double PAN_PX_PER_MS = 0.19;  // about 3 px per 16 ms frame
// Must stay at or below half of VERTICAL_SLACK_PX: the cut's top then moves between 30 - 24 = 6
// and 30 + 24 = 54, inside the slack of 60.
constexpr double BOB_PX = 24.0;
constexpr double BOB_PERIOD_MS = 3100.0;
constexpr double TWO_PI = 6.283185307179586;

// Holds only the start and the velocity; the place at a given time is computed from them by
// bounce, so players need no update step.
struct Player {
    cv::Scalar jersey;
    double x0;  // px at time 0
    double y0;  // px at time 0
    double vx;  // px per ms
    double vy;  // px per ms
};

const std::array<Player, 4> PLAYERS{{
    {{40, 40, 200}, 40.0, 250.0, 0.11, -0.03},
    {{200, 90, 30}, 300.0, 120.0, -0.08, 0.05},
    {{40, 40, 200}, 500.0, 330.0, -0.06, -0.04},
    {{200, 90, 30}, 150.0, 60.0, 0.05, 0.06},
}};
constexpr int PLAYER_HALF_WIDTH_PX = 16;
constexpr int PLAYER_HEIGHT_PX = 70;
constexpr int HEAD_RADIUS_PX = 10;
const cv::Scalar SKIN_BGR{90, 140, 200};
const cv::Scalar SHADOW_BGR{25, 60, 90};

// A position bouncing between 0 and limit.
double bounce(double start, double velocity, double time_ms, double limit) {
    // Folds an endless straight path into a to-and-fro one of period 2 * limit, which must be
    // above zero. With limit 100, a raw position of 120 comes back as 80. A raw -20 is first moved
    // to 180, since fmod keeps the sign, and then gives 20.
    const double span = 2.0 * limit;
    double p = std::fmod(start + velocity * time_ms, span);
    if (p < 0) p += span;
    return p <= limit ? p : span - p;
}

// The result is one window wider than the period, so a cut may start at any column of the period
// without a second copy. The fixed seed makes the court the same in each run.
cv::Mat draw_tile() {
    const int width = PERIOD_PX + WINDOW_WIDTH_PX;
    const int height = WINDOW_HEIGHT_PX + VERTICAL_SLACK_PX;
    cv::Mat tile(height, PERIOD_PX, CV_8UC3);
    cv::RNG rng(COURT_SEED);
    for (int top = 0; top < height; top += COURT_PLANK_HEIGHT_PX) {
        const int shade = rng.uniform(-COURT_PLANK_SHADE_SPREAD, COURT_PLANK_SHADE_SPREAD + 1);
        // The last plank is cut short where the height is not a multiple of the plank height.
        const int rows = std::min(COURT_PLANK_HEIGHT_PX, height - top);
        const double phase = rng.uniform(0.0, TWO_PI);
        const double wavelength = rng.uniform(60.0, 140.0);
        for (int y = top; y < top + rows; ++y) {
            auto* row = tile.ptr<cv::Vec3b>(y);
            // The number of waves across the period is rounded to a whole one, so the grain meets
            // itself at the seam: a wavelength of 90 gives 1400 / 90 = 15.6, hence 16 waves. The
            // term with y shifts each row a little, which slants the streaks.
            for (int x = 0; x < PERIOD_PX; ++x) {
                // Grain: streaks along the plank that repeat with the pan period.
                const double grain =
                    GRAIN_AMPLITUDE *
                    std::sin(TWO_PI * x / PERIOD_PX * std::round(PERIOD_PX / wavelength) + phase +
                             0.7 * (y - top));
                for (int c = 0; c < 3; ++c) {
                    // The shade is shared by the plank and the grain by the pixel, while the noise
                    // is drawn anew for each channel. Sums outside 0 to 255 are clamped.
                    row[x][c] = cv::saturate_cast<uchar>(WOOD_BGR[c] + shade + grain +
                                                         rng.uniform(-NOISE_SPREAD, NOISE_SPREAD));
                }
            }
        }
    }
    // Painted key areas and court lines.
    for (int centre : {350, 1050}) {
        // A view into the tile, so the blend below tints the court itself and lets 45 % of the
        // wood show through.
        cv::Mat key = tile(cv::Rect(centre - 90, 0, 180, 190));
        cv::Mat paint(key.size(), CV_8UC3, PAINT_BGR);
        cv::addWeighted(key, 0.45, paint, 0.55, 0.0, key);
        // Starts above the tile so that the upper edge of the outline falls outside and only the
        // sides and the lower line show.
        cv::rectangle(tile, cv::Rect(centre - 90, -LINE_PX, 180, 190 + LINE_PX), LINE_BGR, LINE_PX);
        cv::circle(tile, {centre, 190}, 90, LINE_BGR, LINE_PX, cv::LINE_AA);
        // The arcs span 50 to 650 and 750 to 1350, so no marking crosses the seam at 0 and 1400,
        // where it would be cut off.
        cv::ellipse(tile, {centre, 0}, {300, 330}, 0.0, 0.0, 180.0, LINE_BGR, LINE_PX, cv::LINE_AA);
    }
    cv::line(tile, {700, 0}, {700, height}, LINE_BGR, LINE_PX);
    cv::circle(tile, {700, height - 40}, 80, LINE_BGR, LINE_PX, cv::LINE_AA);
    // Wrap sideways: the first window width again at the end.
    cv::Mat wide(height, width, CV_8UC3);
    // Column 1400 + k repeats column k, so the jump from the end of the pan back to 0 cannot be
    // seen.
    tile.copyTo(wide(cv::Rect(0, 0, PERIOD_PX, height)));
    tile(cv::Rect(0, 0, WINDOW_WIDTH_PX, height))
        .copyTo(wide(cv::Rect(PERIOD_PX, 0, WINDOW_WIDTH_PX, height)));
    return wide;
}

void draw_player(cv::Mat& frame, const Player& p, double time_ms) {
    // The centre may reach either side of the window, where OpenCV clips the half outside;
    // vertically the limit leaves room for the whole height.
    const int x = static_cast<int>(bounce(p.x0, p.vx, time_ms, WINDOW_WIDTH_PX));
    const int y =
        static_cast<int>(bounce(p.y0, p.vy, time_ms, WINDOW_HEIGHT_PX - PLAYER_HEIGHT_PX));
    // Legs swing with the running.
    const int stride = static_cast<int>(6.0 * std::sin(time_ms / 60.0 + p.x0));
    // Later shapes cover earlier ones: shadow, legs, jersey, head.
    cv::ellipse(frame, {x, y + PLAYER_HEIGHT_PX}, {PLAYER_HALF_WIDTH_PX + 6, 6}, 0, 0, 360,
                SHADOW_BGR, cv::FILLED);
    cv::line(frame, {x - 6, y + 45}, {x - 6 + stride, y + PLAYER_HEIGHT_PX}, SKIN_BGR, 6);
    cv::line(frame, {x + 6, y + 45}, {x + 6 - stride, y + PLAYER_HEIGHT_PX}, SKIN_BGR, 6);
    cv::rectangle(frame, cv::Rect(x - PLAYER_HALF_WIDTH_PX, y + 18, 2 * PLAYER_HALF_WIDTH_PX, 30),
                  p.jersey, cv::FILLED);
    cv::circle(frame, {x, y + HEAD_RADIUS_PX}, HEAD_RADIUS_PX, SKIN_BGR, cv::FILLED, cv::LINE_AA);
}

}  // namespace

CourtScene::CourtScene()
    : tile_(draw_tile()), period_px_(PERIOD_PX), meter_backdrop_(render_background()) {}

void CourtScene::render(double time_ms, const MeterState& meter, MeterLayer layer,
                        cv::Mat& frame) const {
    // Wraps the pan into one period: at 10000 ms, 1900 px become 500. A negative time gives a
    // negative remainder, which is moved up by a period to stay inside the tile.
    double pan = std::fmod(time_ms * PAN_PX_PER_MS, static_cast<double>(period_px_));
    if (pan < 0) pan += period_px_;
    const int x = static_cast<int>(pan);
    const int y = static_cast<int>(VERTICAL_SLACK_PX / 2.0 +
                                   BOB_PX * std::sin(TWO_PI * time_ms / BOB_PERIOD_MS));
    // Copies the pixels, so drawing on the frame leaves the tile as it was. A frame that already
    // has this size and type keeps its buffer.
    tile_(cv::Rect(x, y, WINDOW_WIDTH_PX, WINDOW_HEIGHT_PX)).copyTo(frame);
    for (const Player& p : PLAYERS) draw_player(frame, p, time_ms);
    if (layer == MeterLayer::Absent) return;
    // The meter is an opaque box: its panel and its own margin.
    cv::Mat local = meter_backdrop_.clone();
    draw_meter(local, meter);
    // Only this rectangle is taken over, after the players, so one running behind the meter is
    // hidden and the pixels inside it do not depend on the moving court.
    local(TEMPLATE_RECT).copyTo(frame(TEMPLATE_RECT));
}

}  // namespace meter_sim
