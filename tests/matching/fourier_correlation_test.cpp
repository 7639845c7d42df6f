// The Fourier-domain correlation against exact integer sums: every value lies
// within the stated error bound, with a wide margin, also when the template
// changes in place between calls.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

#include "matching/internal/fourier_correlation.h"
#include "random_image.h"

namespace matching {
namespace {

using testing::random_image;

std::int64_t exact_correlation(const cv::Mat& frame, const cv::Mat& templ, int x, int y) {
    std::int64_t sum = 0;
    for (int v = 0; v < templ.rows; ++v) {
        const std::uint8_t* f = frame.ptr<std::uint8_t>(y + v) + 3 * x;
        const std::uint8_t* t = templ.ptr<std::uint8_t>(v);
        for (int i = 0; i < templ.cols * 3; ++i) sum += std::int64_t{f[i]} * t[i];
    }
    return sum;
}

// The largest error over the given windows, after checking the result's size.
double largest_error(const cv::Mat& frame, const cv::Mat& templ, const Correlation& got,
                     const std::vector<cv::Point>& windows) {
    EXPECT_EQ(got.values.cols, frame.cols - templ.cols + 1);
    EXPECT_EQ(got.values.rows, frame.rows - templ.rows + 1);
    double largest = 0.0;
    for (const cv::Point& w : windows) {
        const double exact = static_cast<double>(exact_correlation(frame, templ, w.x, w.y));
        largest = std::max(largest, std::abs(got.values.at<double>(w.y, w.x) - exact));
    }
    return largest;
}

std::vector<cv::Point> all_windows(const cv::Mat& frame, const cv::Mat& templ) {
    std::vector<cv::Point> windows;
    for (int y = 0; y + templ.rows <= frame.rows; ++y) {
        for (int x = 0; x + templ.cols <= frame.cols; ++x) windows.emplace_back(x, y);
    }
    return windows;
}

// The bound must hold everywhere and should leave a wide margin: an error
// within a tenth of it would mean the analysis behind it is too close to call.
void expect_within_bound(const std::string& label, const cv::Mat& frame, const cv::Mat& templ,
                         const std::vector<cv::Point>& windows) {
    const Correlation got = correlate_in_frequency_domain(frame, templ);
    const double error = largest_error(frame, templ, got, windows);
    EXPECT_LT(error * 10.0, got.error_bound) << label << ": error " << error;
}

TEST(FourierCorrelation, EveryWindowIsWithinTheBoundOnSmallImages) {
    struct Case {
        const char* label;
        cv::Mat frame;
        cv::Mat templ;
    };
    const Case cases[] = {
        {"random", random_image({61, 47}, 1), random_image({13, 7}, 2)},
        {"odd sizes", random_image({97, 89}, 3), random_image({31, 29}, 4)},
        {"saturated", cv::Mat(40, 50, CV_8UC3, cv::Scalar::all(255)),
         cv::Mat(9, 11, CV_8UC3, cv::Scalar::all(255))},
        {"dark frame, bright template", random_image({64, 48}, 5, 0, 3), random_image({16, 8}, 6)},
        {"frame equals template", random_image({33, 21}, 7), cv::Mat()},
        {"one-pixel template", random_image({40, 30}, 8), random_image({1, 1}, 9)},
        {"template as wide as the frame", random_image({45, 30}, 10), random_image({45, 4}, 11)},
    };
    for (const Case& c : cases) {
        const cv::Mat templ = c.templ.empty() ? c.frame.clone() : c.templ;
        expect_within_bound(c.label, c.frame, templ, all_windows(c.frame, templ));
    }
}

TEST(FourierCorrelation, ScreenSizedFramesStayWithinTheBound) {
    std::mt19937 random(12);
    for (const cv::Size frame_size : {cv::Size(1920, 1080), cv::Size(795, 619)}) {
        const cv::Mat frame = random_image(frame_size, 13);
        const cv::Mat templ = random_image({300, 80}, 14);
        std::uniform_int_distribution<int> xs(0, frame.cols - templ.cols);
        std::uniform_int_distribution<int> ys(0, frame.rows - templ.rows);
        std::vector<cv::Point> windows = {{0, 0},
                                          {frame.cols - templ.cols, frame.rows - templ.rows}};
        for (int i = 0; i < 200; ++i) windows.emplace_back(xs(random), ys(random));
        expect_within_bound(std::to_string(frame_size.width), frame, templ, windows);
    }
}

// The template's transforms are kept between calls; a template changed in
// place, or a frame of another size, must not reuse stale ones.
TEST(FourierCorrelation, KeptTransformsFollowTheTemplateAndTheFrameSize) {
    cv::Mat templ = random_image({12, 10}, 20);
    const cv::Mat first = random_image({70, 50}, 21);
    const cv::Mat second = random_image({90, 40}, 22);
    expect_within_bound("first", first, templ, all_windows(first, templ));
    expect_within_bound("same template, other frame size", second, templ,
                        all_windows(second, templ));
    random_image({12, 10}, 23).copyTo(templ);  // same buffer, new content
    expect_within_bound("template changed in place", second, templ, all_windows(second, templ));
}

}  // namespace
}  // namespace matching
