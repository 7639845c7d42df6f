#include "imaging/template_scaling.h"

#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace imaging {
namespace {

TEST(RoundHalfEven, GoesToTheEvenNeighbourOnlyAtExactHalves) {
    const std::pair<double, long long> cases[] = {
        {2.5, 2},
        {3.5, 4},
        {1.5, 2},
        {0.5, 0},
        {-2.5, -2},
        {-3.5, -4},
        {2.4999, 2},
        {2.5001, 3},
        {133.3333, 133},
        {66.6667, 67},
        {0.0, 0},
        {-0.4, 0},
        {1e15 + 1, 1000000000000001},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(round_half_even(value), expected) << value;
    }
    EXPECT_THROW(round_half_even(1e19), std::overflow_error);
    EXPECT_THROW(round_half_even(-1e19), std::overflow_error);
    EXPECT_THROW(round_half_even(std::numeric_limits<double>::quiet_NaN()), std::overflow_error);
}

TEST(CheckOutputSize, RefusesSizesBeyondTheLimits) {
    EXPECT_NO_THROW(check_output_size({MAX_OUTPUT_SIDE_PX, 1000}));
    EXPECT_NO_THROW(check_output_size({10000, 10000}));
    EXPECT_THROW(check_output_size({MAX_OUTPUT_SIDE_PX + 1, 1}), std::length_error);
    EXPECT_THROW(check_output_size({1, MAX_OUTPUT_SIDE_PX + 1}), std::length_error);
    EXPECT_THROW(check_output_size({10000, 10001}), std::length_error);
}

TEST(ResolutionScreen, NamesTheThreeGameResolutionsOnly) {
    const std::pair<const char*, std::optional<PixelSize>> cases[] = {
        {"1k", PixelSize{1920, 1080}}, {"2k", PixelSize{2560, 1440}}, {"4k", PixelSize{3840, 2160}},
        {"8k", std::nullopt},          {"2K", std::nullopt},          {"", std::nullopt},
    };
    for (const auto& [resolution, expected] : cases) {
        EXPECT_EQ(resolution_screen(resolution), expected) << resolution;
    }
}

TEST(ScaleForResolution, UsesTheScalersArithmetic) {
    struct Case {
        const char* resolution;
        cv::Size from;
        cv::Size to;
    };
    // 2K factors are 1.3333: 100 x 50 gives 133.3 and 66.7; 4K doubles.
    const Case cases[] = {{"2k", {100, 50}, {133, 67}},
                          {"4k", {100, 50}, {200, 100}},
                          {"1k", {621, 456}, {621, 456}},
                          {"2k", {3, 3}, {4, 4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.resolution) + " " + std::to_string(c.from.width));
        const cv::Mat source(c.from, CV_8UC3, cv::Scalar(10, 20, 30));
        EXPECT_EQ(scale_for_resolution(source, c.resolution).size(), c.to);
    }
    EXPECT_THROW(scale_for_resolution(cv::Mat(5, 5, CV_8UC3), "8k"), std::invalid_argument);
    EXPECT_THROW(scale_for_resolution(cv::Mat(), "2k"), std::invalid_argument);
}

}  // namespace
}  // namespace imaging
