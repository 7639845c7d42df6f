// The release picture must be the only meter state the template matches: a
// perfect score there, and clearly below the default threshold (0.90) in every
// other state, both for meterlock's full-resolution score and for the reduced
// score of the miniature reactor wherever the grab grid falls.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "imaging/image_loader.h"
#include "meter_sim/meter_picture.h"
#include "reactor/mini_reactor.h"
#include "support/child_process.h"
#include "support/scratch_directory.h"

namespace {

using meter_sim::MeterPhase;
using meter_sim::MeterState;

constexpr double DEFAULT_THRESHOLD = 0.90;
// "Clearly below": the threshold minus this margin.
constexpr double NON_RELEASE_MARGIN = 0.15;
constexpr double PERFECT_SCORE = 0.9999;
// The reduced picture loses detail when the grab grid is not aligned with the
// template's; it must still score high.
constexpr double REDUCED_RELEASE_MIN_SCORE = 0.95;
constexpr int FILL_STEPS = 100;
constexpr int REDUCED_FILL_STEPS = 20;
constexpr int REDUCTION_FACTOR = 4;  // two pyrDown steps
constexpr int EXIT_TIMEOUT_MS = 30000;

std::vector<MeterState> filling_states(int steps) {
    std::vector<MeterState> states;
    for (int i = 0; i <= steps; ++i) {
        states.push_back({MeterPhase::Filling, static_cast<double>(i) / steps});
    }
    // Right at the target, and just around it.
    for (const double fill :
         {meter_sim::TARGET_FILL, meter_sim::TARGET_FILL - 0.004, meter_sim::TARGET_FILL + 0.004}) {
        states.push_back({MeterPhase::Filling, fill});
    }
    return states;
}

double full_score(const cv::Mat& frame, const cv::Mat& templ, cv::Point* location = nullptr) {
    cv::Mat scores;
    cv::matchTemplate(frame, templ, scores, cv::TM_SQDIFF_NORMED);
    double smallest = 1.0;
    cv::minMaxLoc(scores, &smallest, nullptr, location);
    return 1.0 - smallest;
}

// The frame as a grab would hold it when the window sits (dx, dy) pixels
// into the region.
cv::Mat shifted(const cv::Mat& frame, int dx, int dy) {
    cv::Mat canvas(frame.rows + REDUCTION_FACTOR, frame.cols + REDUCTION_FACTOR, CV_8UC3,
                   cv::Scalar::all(0));
    frame.copyTo(canvas(cv::Rect{dx, dy, frame.cols, frame.rows}));
    return canvas;
}

TEST(MeterPicture, TemplateMatchesTheReleasePictureExactlyAtItsPlace) {
    const cv::Mat templ = meter_sim::render_release_template();
    ASSERT_EQ(templ.size(), meter_sim::TEMPLATE_RECT.size());
    cv::Point location;
    const double score =
        full_score(meter_sim::render_frame({MeterPhase::Release, 0.0}), templ, &location);
    EXPECT_GE(score, PERFECT_SCORE);
    EXPECT_EQ(location, meter_sim::TEMPLATE_RECT.tl());
}

// Each meter's template finds its own release picture and stays clearly below
// the threshold on the other's, and on every filling state.
TEST(MeterPicture, DunkAndFreeThrowReleasesAreToldApart) {
    using meter_sim::MeterKind;
    for (const MeterKind kind : {MeterKind::Dunk, MeterKind::FreeThrow}) {
        const MeterKind other = kind == MeterKind::Dunk ? MeterKind::FreeThrow : MeterKind::Dunk;
        const cv::Mat templ = meter_sim::render_release_template(kind);
        EXPECT_GE(full_score(meter_sim::render_frame({MeterPhase::Release, 0.0, kind}), templ),
                  PERFECT_SCORE);
        EXPECT_LT(full_score(meter_sim::render_frame({MeterPhase::Release, 0.0, other}), templ),
                  DEFAULT_THRESHOLD - NON_RELEASE_MARGIN);
        for (const MeterState& state : filling_states(REDUCED_FILL_STEPS)) {
            EXPECT_LT(full_score(meter_sim::render_frame(state), templ),
                      DEFAULT_THRESHOLD - NON_RELEASE_MARGIN);
        }
    }
}

TEST(MeterPicture, EveryFillingStateScoresClearlyBelowTheThreshold) {
    const cv::Mat templ = meter_sim::render_release_template();
    double highest = 0.0;
    for (const MeterState& state : filling_states(FILL_STEPS)) {
        const double score = full_score(meter_sim::render_frame(state), templ);
        EXPECT_LT(score, DEFAULT_THRESHOLD - NON_RELEASE_MARGIN) << "fill " << state.fill;
        highest = std::max(highest, score);
    }
    std::printf("highest full-resolution score of a filling state: %.4f\n", highest);
}

TEST(MeterPicture, ReducedScoresSeparateTheStatesAtEveryGridOffset) {
    const cv::Mat reduced_template =
        meter_reactor::pyramid_level(meter_sim::render_release_template(), 2);
    const cv::Mat release = meter_sim::render_frame({MeterPhase::Release, 0.0});
    const auto filling = filling_states(REDUCED_FILL_STEPS);
    double lowest_release = 1.0;
    double highest_filling = 0.0;
    for (int dy = 0; dy < REDUCTION_FACTOR; ++dy) {
        for (int dx = 0; dx < REDUCTION_FACTOR; ++dx) {
            const double release_score = meter_reactor::match_score(
                meter_reactor::pyramid_level(shifted(release, dx, dy), 2), reduced_template);
            EXPECT_GE(release_score, REDUCED_RELEASE_MIN_SCORE) << "offset " << dx << "," << dy;
            lowest_release = std::min(lowest_release, release_score);
            for (const MeterState& state : filling) {
                const double score = meter_reactor::match_score(
                    meter_reactor::pyramid_level(shifted(meter_sim::render_frame(state), dx, dy),
                                                 2),
                    reduced_template);
                EXPECT_LT(score, DEFAULT_THRESHOLD - NON_RELEASE_MARGIN)
                    << "offset " << dx << "," << dy << " fill " << state.fill;
                highest_filling = std::max(highest_filling, score);
            }
        }
    }
    std::printf("reduced scores: release at least %.4f, filling at most %.4f\n", lowest_release,
                highest_filling);
}

TEST(MeterPicture, FillingStatesDifferFromEachOther) {
    // The marker moves: two fills a tenth apart are different pictures.
    const cv::Mat low = meter_sim::render_frame({MeterPhase::Filling, 0.3});
    const cv::Mat high = meter_sim::render_frame({MeterPhase::Filling, 0.4});
    EXPECT_GT(cv::norm(low, high, cv::NORM_L1), 0.0);
    EXPECT_EQ(cv::norm(meter_sim::render_background(), meter_sim::render_background(), cv::NORM_L1),
              0.0);
}

TEST(MeterPicture, NothingChangesOutsideTheTemplateArea) {
    // The simulator updates only this area on the screen.
    const cv::Mat background = meter_sim::render_background();
    std::vector<MeterState> states = filling_states(REDUCED_FILL_STEPS);
    states.push_back({MeterPhase::Release, 0.0});
    for (const MeterState& state : states) {
        cv::Mat outside = meter_sim::render_frame(state);
        background(meter_sim::TEMPLATE_RECT).copyTo(outside(meter_sim::TEMPLATE_RECT));
        EXPECT_EQ(cv::norm(outside, background, cv::NORM_INF), 0.0)
            << (state.phase == MeterPhase::Release ? "release" : "fill ") << state.fill;
    }
}

TEST(MeterSimTemplateFile, WrittenFileHoldsTheTemplatePixelForPixel) {
    const test_support::ScratchDirectory folder("meter_sim");
    const auto path = folder.path() / "model" / "1k.png";
    test_support::ChildProcess sim(METER_SIM_PATH, {"--write-template", path.string()});
    ASSERT_EQ(sim.wait_for(EXIT_TIMEOUT_MS), 0);
    const auto loaded = imaging::cv2_imread(path);
    ASSERT_TRUE(loaded.has_value());
    const cv::Mat expected = meter_sim::render_release_template();
    ASSERT_EQ(loaded->size(), expected.size());
    EXPECT_EQ(cv::norm(*loaded, expected, cv::NORM_INF), 0.0);
}

}  // namespace
