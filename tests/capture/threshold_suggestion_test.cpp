#include "capture/threshold_suggestion.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

namespace capture {
namespace {

constexpr int FRAME_COUNT = 40;
constexpr int RELEASE_FRAME = 25;

// A meter that fills from the left, one step per frame, over a textured court;
// the release picture is frame RELEASE_FRAME.
std::vector<CapturedFrame> meter_frames() {
    std::vector<CapturedFrame> frames;
    for (int i = 0; i < FRAME_COUNT; ++i) {
        cv::Mat image(60, 160, CV_8UC3);
        for (int y = 0; y < image.rows; ++y) {
            for (int x = 0; x < image.cols; ++x) {
                image.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uchar>(40 + (x * 7 + y * 3) % 50),
                                                      static_cast<uchar>(90 + (x * 3) % 40), 120);
            }
        }
        cv::rectangle(image, {10, 20, 120, 16}, {30, 30, 30}, cv::FILLED);
        cv::rectangle(image, {10, 20, 3 * i + 1, 16}, {0, 220, 255}, cv::FILLED);
        cv::line(image, {10 + 3 * RELEASE_FRAME, 16}, {10 + 3 * RELEASE_FRAME, 40},
                 {255, 255, 255});
        frames.push_back({image, 0.01 * i});
    }
    return frames;
}

TEST(ThresholdSuggestion, SeparatesTheReleaseFrameOfAFillingMeter) {
    const std::vector<CapturedFrame> frames = meter_frames();
    const cv::Mat templ = frames[RELEASE_FRAME].image(cv::Rect(50, 14, 60, 28)).clone();
    const std::vector<double> scores = score_frames(frames, templ);
    ASSERT_EQ(scores.size(), frames.size());
    EXPECT_EQ(best_frame(scores), std::optional<std::size_t>(RELEASE_FRAME));
    EXPECT_NEAR(scores[RELEASE_FRAME], 1.0, 1e-9);

    const ThresholdSuggestion s = suggest_threshold(scores, RELEASE_FRAME);
    ASSERT_TRUE(s.best_other_index);
    // Outside the release moment (two frames either side).
    EXPECT_GT(*s.best_other_index > RELEASE_FRAME ? *s.best_other_index - RELEASE_FRAME
                                                  : RELEASE_FRAME - *s.best_other_index,
              RELEASE_NEIGHBOUR_FRAMES);
    ASSERT_TRUE(s.threshold);
    EXPECT_LT(s.best_other_score, *s.threshold);
    EXPECT_LE(*s.threshold, s.release_score);
    EXPECT_NEAR(s.margin_to_release + s.margin_to_others, s.release_score - s.best_other_score,
                1e-12);
    // The suggestion fires on the release moment only.
    for (std::size_t i = 0; i < scores.size(); ++i) {
        const bool fires = scores[i] >= *s.threshold;
        const std::size_t distance =
            i > RELEASE_FRAME ? i - RELEASE_FRAME : static_cast<std::size_t>(RELEASE_FRAME) - i;
        if (fires) EXPECT_LE(distance, RELEASE_NEIGHBOUR_FRAMES) << i;
    }
}

TEST(ThresholdSuggestion, TableOfScoreShapes) {
    struct Case {
        const char* name;
        std::vector<double> scores;
        std::vector<std::size_t> releases;
        std::size_t release;  // the weakest of them
        std::optional<double> threshold;
        std::optional<std::size_t> best_other;
    };
    const Case cases[] = {
        // Middle of 0.70..1.00 is 0.85, on the grid.
        {"clear gap", {0.5, 0.7, 0.6, 0.9, 1.0, 0.95, 0.4}, {4}, 4, 0.85, 1},
        // Middle 0.9125 rounds down to 0.91.
        {"grid below middle", {0.825, 0.1, 0.1, 0.1, 1.0}, {4}, 4, 0.91, 0},
        // 0.903..0.909: the grid value 0.90 lies under the other frame; the middle is kept.
        {"narrow gap", {0.903, 0.1, 0.1, 0.1, 0.909}, {4}, 4, 0.906, 0},
        {"no gap", {0.97, 0.1, 0.1, 0.1, 0.972}, {4}, 4, std::nullopt, 0},
        {"other frame higher", {0.99, 0.1, 0.1, 0.1, 0.95}, {4}, 4, std::nullopt, 0},
        // Only the release moment: the threshold lies between 0 and the release score.
        {"nothing else", {0.9, 0.95, 0.9}, {1}, 1, 0.47, std::nullopt},
        // Two shots: the weaker release (0.95) bounds the threshold from above;
        // only frame 4 lies outside both release moments.
        {"two releases", {0.5, 0.97, 0.6, 0.6, 0.8, 0.6, 0.6, 0.95, 0.6}, {1, 7}, 7, 0.87, 4},
        // A frame between two shots scores above the weaker release (frame 0).
        {"releases without a gap",
         {0.9, 0.1, 0.1, 0.1, 0.1, 0.93, 0.1, 0.1, 0.905},
         {0, 8},
         0,
         std::nullopt,
         5},
        // Very low scores: kept at the lowest threshold a run accepts.
        {"low scores", {0.02, 0.03, 0.03, 0.03, 0.15}, {4}, 4, 0.1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ThresholdSuggestion s = c.releases.size() == 1
                                          ? suggest_threshold(c.scores, c.releases[0])
                                          : suggest_threshold(c.scores, c.releases);
        EXPECT_EQ(s.release_index, c.release);
        EXPECT_EQ(s.best_other_index, c.best_other);
        ASSERT_EQ(s.threshold.has_value(), c.threshold.has_value());
        if (c.threshold) {
            EXPECT_NEAR(*s.threshold, *c.threshold, 1e-9);
            EXPECT_NEAR(s.margin_to_release, s.release_score - *s.threshold, 1e-12);
        }
    }
    EXPECT_EQ(best_frame({}), std::nullopt);
    EXPECT_EQ(best_frame({0.3, 0.8, 0.8}), std::optional<std::size_t>(1));  // the first of ties
}

// The release picture held for several frames (more than the neighbour frames
// cover) is one moment: its copies are no other frame, and a run reacts on the
// first of them. The same picture apart from it still is another frame.
TEST(ThresholdSuggestion, AHeldReleasePictureIsOneMoment) {
    const std::vector<double> held = {0.7, 0.1, 0.1, 0.2, 1.0, 1.0, 1.0, 1.0,
                                      1.0, 1.0, 1.0, 0.2, 0.1, 0.1, 0.3};
    const ThresholdSuggestion s = suggest_threshold(held, 7);
    EXPECT_EQ(s.same_first, 4u);
    EXPECT_EQ(s.same_last, 10u);
    EXPECT_EQ(s.best_other_index, std::optional<std::size_t>(0));
    ASSERT_TRUE(s.threshold);
    EXPECT_NEAR(*s.threshold, 0.85, 1e-9);

    const std::vector<double> apart = {1.0, 0.1, 0.1, 0.1, 0.1, 1.0};
    const ThresholdSuggestion t = suggest_threshold(apart, 5);
    EXPECT_EQ(t.same_first, 5u);
    EXPECT_EQ(t.best_other_index, std::optional<std::size_t>(0));
    EXPECT_FALSE(t.threshold);

    // There from the first frame: the background, not a held release picture.
    const std::vector<double> always = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
    const ThresholdSuggestion u = suggest_threshold(always, 6);
    EXPECT_EQ(u.same_first, 6u);
    EXPECT_EQ(u.best_other_index, std::optional<std::size_t>(0));
    EXPECT_FALSE(u.threshold);
}

}  // namespace
}  // namespace capture
