/*
 * Checks that frame_changes gives one value per frame: how far its picture differs from the frame
 * before, averaged over pixels and channels and scaled so that black to white is 1.0. One test
 * follows a box that appears and vanishes in a still scene, the other runs a table of boundary
 * inputs. Both build their frames from single-colour pictures, so the expected values can be
 * worked out by hand.
 */
#include "capture/frame_changes.h"

#include <gtest/gtest.h>

namespace capture {
namespace {

CapturedFrame solid(int width, int height, cv::Scalar bgr, double t) {
    return {cv::Mat(height, width, CV_8UC3, bgr), t};
}

TEST(FrameChanges, PeaksWhereThePictureChangesAndIsZeroOtherwise) {
    const cv::Scalar court(40, 90, 120);
    std::vector<CapturedFrame> frames;
    for (int i = 0; i < 12; ++i) frames.push_back(solid(64, 48, court, 0.01 * i));
    // Frames 5 and 6 show a white box over a quarter of the picture.
    for (int i : {5, 6}) {
        frames[i].image = frames[i].image.clone();
        frames[i].image(cv::Rect(0, 0, 32, 24)).setTo(cv::Scalar(255, 255, 255));
    }
    const std::vector<double> changes = frame_changes(frames);
    ASSERT_EQ(changes.size(), frames.size());
    for (std::size_t i = 0; i < changes.size(); ++i) {
        // Entry i compares frame i with frame i - 1, so the box counts when it appears at 5 and
        // again when it is gone at 7.
        if (i == 5 || i == 7) {
            // A quarter of the pixels, each channel from court to white.
            const double expected = 0.25 * ((255 - 40) + (255 - 90) + (255 - 120)) / 3.0 / 255.0;
            // Here 0.25 * (215 + 165 + 135) / 3 / 255, about 0.1683.
            EXPECT_NEAR(changes[i], expected, 1e-6) << i;
        } else {
            EXPECT_EQ(changes[i], 0.0) << i;  // first frame, still picture, the box held
        }
    }
}

TEST(FrameChanges, EdgeCases) {
    struct Case {
        const char* what;
        std::vector<CapturedFrame> frames;
        std::vector<double> expected;
    };
    // Frames that cannot be compared, through differing sizes or an empty image, count as no
    // change, even from black to white.
    const Case cases[] = {
        {"none", {}, {}},
        {"one frame", {solid(8, 8, {0, 0, 0}, 0.0)}, {0.0}},
        {"black to white",
         {solid(8, 8, {0, 0, 0}, 0.0), solid(8, 8, {255, 255, 255}, 0.01)},
         {0.0, 1.0}},
        // Smaller than the reduction: compared as one pixel.
        {"tiny", {solid(2, 2, {0, 0, 0}, 0.0), solid(2, 2, {255, 255, 255}, 0.01)}, {0.0, 1.0}},
        {"size changed",
         {solid(8, 8, {0, 0, 0}, 0.0), solid(16, 8, {255, 255, 255}, 0.01)},
         {0.0, 0.0}},
        {"empty frame", {solid(8, 8, {0, 0, 0}, 0.0), {cv::Mat(), 0.01}}, {0.0, 0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<double> changes = frame_changes(c.frames);
        // Stops here on a length mismatch, as the loop indexes expected by the result's size.
        ASSERT_EQ(changes.size(), c.expected.size());
        for (std::size_t i = 0; i < changes.size(); ++i) {
            EXPECT_NEAR(changes[i], c.expected[i], 1e-9) << i;
        }
    }
}

}  // namespace
}  // namespace capture
