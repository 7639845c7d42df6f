#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "meter_sim/meter_picture.h"

namespace meter_sim {

// The game-like scene (`--scene court`): a wooden court (planks, grain, lines,
// noise) that the camera pans across, a few players running over it, and the
// opaque meter on top, in the demo's place (TEMPLATE_RECT, margin included, so
// the template matches it exactly at the release moment). Everything is a
// function of the time since the start, so the window and the tests draw the
// same frames. No X11 here.
class CourtScene {
  public:
    CourtScene();

    // The whole window (BGR, WINDOW_WIDTH_PX x WINDOW_HEIGHT_PX) at time_ms:
    // the court and the players, and the meter in `meter` unless it is empty.
    enum class MeterLayer { Drawn, Absent };
    void render(double time_ms, const MeterState& meter, MeterLayer layer, cv::Mat& frame) const;

  private:
    cv::Mat tile_;  // the court, wider and taller than the window, wrapping sideways
    int period_px_ = 0;
    cv::Mat meter_backdrop_;  // the demo background under the meter's own margin
};

}  // namespace meter_sim
