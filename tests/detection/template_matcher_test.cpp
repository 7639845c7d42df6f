/*
 * Checks template matching on seeded noise pictures, so expected locations and scores follow from
 * how each picture was cut or assembled. Most tests build a frame and a template, run the matcher
 * and compare the returned corner, score or exception; the last looks at the pyramid sizes alone.
 */
#include "detection/frame/template_matcher.h"

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

namespace detection {
namespace {

// The same seed and size reproduce the same pixels on each run; the upper bound 256 is exclusive,
// so bytes span 0 to 255.
cv::Mat random_image(int width, int height, int seed) {
    cv::Mat image(height, width, CV_8UC3);
    cv::RNG rng(static_cast<std::uint64_t>(seed));
    rng.fill(image, cv::RNG::UNIFORM, 0, 256);
    return image;
}

TEST(TemplateMatcher, FindsExactCopyAtItsCornerWithScoreOne) {
    struct Case {
        cv::Point at;
    };
    // The last case is the bottom-right limit: 120 - 16 = 104 and 90 - 9 = 81, the furthest corner
    // where the template still fits.
    const Case cases[] = {{{0, 0}}, {{37, 21}}, {{120 - 16, 90 - 9}}};
    const cv::Mat frame = random_image(120, 90, 1);
    for (const Case& c : cases) {
        const cv::Mat templ = frame(cv::Rect(c.at, cv::Size(16, 9))).clone();
        const MatchOutcome outcome = pyramid_template_matching(frame, templ);
        EXPECT_EQ(outcome.location, c.at);
        EXPECT_NEAR(outcome.score, 1.0, 1e-6);
    }
}

TEST(TemplateMatcher, FrameOfTemplateSizeGivesOrigin) {
    const cv::Mat frame = random_image(20, 10, 2);
    const cv::Mat templ = random_image(20, 10, 3);
    EXPECT_EQ(pyramid_template_matching(frame, templ).location, cv::Point(0, 0));
}

TEST(TemplateMatcher, SizeMismatchThrowsForTheCaller) {
    const cv::Mat frame = random_image(20, 10, 4);
    // Wider but shorter than the frame, then narrower but taller: neither picture fits inside the
    // other.
    EXPECT_THROW(pyramid_template_matching(frame, random_image(21, 5, 5)), cv::Exception);
    EXPECT_THROW(pyramid_template_matching(frame, random_image(5, 11, 5)), cv::Exception);
    EXPECT_THROW(pyramid_template_matching(frame, cv::Mat()), cv::Exception);
}

TEST(TemplateMatcher, TemplateLargerInBothDirectionsSlidesTheFrameOverIt) {
    const cv::Mat templ = random_image(30, 20, 6);
    const cv::Mat frame = templ(cv::Rect(7, 5, 10, 8)).clone();
    const MatchOutcome outcome = pyramid_template_matching(frame, templ);
    // The location is now the frame's corner within the template.
    EXPECT_EQ(outcome.location, cv::Point(7, 5));
    EXPECT_NEAR(outcome.score, 1.0, 1e-6);
}

TEST(TemplateMatcher, ThresholdChangesNothing) {
    const cv::Mat frame = random_image(64, 48, 7);
    const cv::Mat templ = random_image(12, 8, 8);
    const MatchOutcome reference = pyramid_template_matching(frame, templ, 3, 0.8);
    // Scores are compared exactly, without a tolerance, even for 2.0.
    for (double threshold : {0.0, 0.5, 1.0, 2.0}) {
        const MatchOutcome outcome = pyramid_template_matching(frame, templ, 3, threshold);
        EXPECT_EQ(outcome.location, reference.location);
        EXPECT_EQ(outcome.score, reference.score);
    }
}

TEST(TemplateMatcher, TiesResolveToFirstMinimumInRowOrder) {
    // The same pattern planted twice: on one row (left wins) and on two rows (top wins).
    const cv::Mat templ = random_image(6, 4, 9);
    cv::Mat frame(40, 50, CV_8UC3, cv::Scalar(0, 0, 0));
    templ.copyTo(frame(cv::Rect(30, 20, 6, 4)));
    templ.copyTo(frame(cv::Rect(10, 20, 6, 4)));
    templ.copyTo(frame(cv::Rect(40, 30, 6, 4)));
    // (10, 20) was pasted after (30, 20), so paste order does not decide.
    EXPECT_EQ(pyramid_template_matching(frame, templ).location, cv::Point(10, 20));
}

TEST(TemplateMatcher, PyramidHalvesRoundingUp) {
    const auto levels = build_pyramid(random_image(21, 11, 10), 3);
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[0].size(), cv::Size(21, 11));
    // (21 + 1) / 2 = 11 and (11 + 1) / 2 = 6; level 0 keeps the full size.
    EXPECT_EQ(levels[1].size(), cv::Size(11, 6));
    EXPECT_EQ(levels[2].size(), cv::Size(6, 3));
}

}  // namespace
}  // namespace detection
