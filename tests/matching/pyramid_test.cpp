// The matching library's own pyrDown against OpenCV's, pixel for pixel, on
// sizes that exercise every border case (1, 2, odd and even sides).
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include "matching/pyramid.h"
#include "random_image.h"

namespace matching {
namespace {

using testing::random_image;

TEST(Pyramid, PyrDownEqualsOpenCvOnEveryBorderCase) {
    const cv::Size sizes[] = {{1, 1}, {2, 1}, {1, 2}, {2, 2},   {3, 3},   {4, 5},
                              {5, 4}, {7, 9}, {8, 8}, {21, 11}, {64, 33}, {621, 456}};
    std::uint64_t seed = 1;
    for (const cv::Size size : sizes) {
        const cv::Mat image = random_image(size, seed++);
        cv::Mat expected;
        cv::pyrDown(image, expected);
        const cv::Mat got = pyr_down(image);
        ASSERT_EQ(got.size(), expected.size()) << size;
        EXPECT_EQ(cv::norm(got, expected, cv::NORM_INF), 0.0) << size;
    }
    // A view into a larger image (rows not contiguous), and saturated input.
    const cv::Mat big = random_image({50, 40}, 99);
    const cv::Mat view = big(cv::Rect(3, 5, 31, 17));
    cv::Mat expected;
    cv::pyrDown(view, expected);
    EXPECT_EQ(cv::norm(pyr_down(view), expected, cv::NORM_INF), 0.0);
    const cv::Mat white(9, 6, CV_8UC3, cv::Scalar::all(255));
    cv::pyrDown(white, expected);
    EXPECT_EQ(cv::norm(pyr_down(white), expected, cv::NORM_INF), 0.0);
}

TEST(Pyramid, LevelsHalveRoundingUp) {
    const auto levels = build_pyramid(random_image({21, 11}, 10), 3);
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[0].size(), cv::Size(21, 11));
    EXPECT_EQ(levels[1].size(), cv::Size(11, 6));
    EXPECT_EQ(levels[2].size(), cv::Size(6, 3));
    EXPECT_TRUE(build_pyramid(levels[0], 0).empty());
}

}  // namespace
}  // namespace matching
