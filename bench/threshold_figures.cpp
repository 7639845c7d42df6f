// threshold_figures: the capture window's figures on a capture of the demo
// meter. Draws what a 1.5 s capture of meter-sim holds (146 frames, 10 ms
// apart, the simulator's window inside a 621x456 region), with the release
// picture in two frames, as a player would have frozen it; then scores every
// frame against the crop of the release frame (the template the demo saves)
// and prints the suggested threshold with its margins, and what the strip
// and the scoring cost on this machine.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <opencv2/core.hpp>

#include "capture/frame_changes.h"
#include "capture/threshold_suggestion.h"
#include "meter_sim/meter_picture.h"

namespace {

constexpr int FRAME_COUNT = 146;
constexpr int RELEASE_FRAME = 120;  // and the frame after it
constexpr int REGION_WIDTH_PX = 621;
constexpr int REGION_HEIGHT_PX = 456;
const cv::Point WINDOW_OFFSET(30, 28);  // the simulator's window inside the region

using SteadyClock = std::chrono::steady_clock;

double ms_since(SteadyClock::time_point start) {
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

std::vector<capture::CapturedFrame> demo_capture() {
    std::vector<capture::CapturedFrame> frames;
    for (int i = 0; i < FRAME_COUNT; ++i) {
        meter_sim::MeterState state;
        if (i == RELEASE_FRAME || i == RELEASE_FRAME + 1) {
            state.phase = meter_sim::MeterPhase::Release;
        } else {
            // Filling towards the target until the release, then again from empty.
            const int step = i < RELEASE_FRAME ? i : i - RELEASE_FRAME - 2;
            state.fill = std::min(1.0, meter_sim::TARGET_FILL * step / RELEASE_FRAME);
        }
        cv::Mat region(REGION_HEIGHT_PX, REGION_WIDTH_PX, CV_8UC3, cv::Scalar(48, 48, 48));
        meter_sim::render_frame(state).copyTo(region(cv::Rect(
            WINDOW_OFFSET, cv::Size(meter_sim::WINDOW_WIDTH_PX, meter_sim::WINDOW_HEIGHT_PX))));
        frames.push_back({region, 0.01 * i});
    }
    return frames;
}

}  // namespace

int main() {
    const std::vector<capture::CapturedFrame> frames = demo_capture();
    const cv::Rect crop(meter_sim::TEMPLATE_RECT.tl() + WINDOW_OFFSET,
                        meter_sim::TEMPLATE_RECT.size());
    const cv::Mat templ = frames[RELEASE_FRAME].image(crop).clone();

    auto start = SteadyClock::now();
    const std::vector<double> changes = capture::frame_changes(frames);
    const double changes_ms = ms_since(start);
    start = SteadyClock::now();
    const std::vector<double> scores = capture::score_frames(frames, templ);
    const double scoring_ms = ms_since(start);
    const capture::ThresholdSuggestion s =
        capture::suggest_threshold(scores, static_cast<std::size_t>(RELEASE_FRAME));

    std::printf("frames=%d region=%dx%d template=%dx%d release_frame=%d\n", FRAME_COUNT,
                REGION_WIDTH_PX, REGION_HEIGHT_PX, templ.cols, templ.rows, RELEASE_FRAME + 1);
    std::printf("release_score=%.4f best_other_score=%.4f best_other_frame=%d\n", s.release_score,
                s.best_other_score,
                s.best_other_index ? static_cast<int>(*s.best_other_index) + 1 : -1);
    if (s.threshold) {
        std::printf("suggested_threshold=%.4f margin_to_release=%.4f margin_to_others=%.4f\n",
                    *s.threshold, s.margin_to_release, s.margin_to_others);
    } else {
        std::printf("suggested_threshold=- (no threshold separates the release frame)\n");
    }
    std::printf("strip_changes_ms=%.1f scoring_all_ms=%.1f scoring_per_frame_ms=%.2f\n", changes_ms,
                scoring_ms, scoring_ms / FRAME_COUNT);
    return 0;
}
