// Skipping unchanged frames: a decision is reused only for the very same
// pixels under the same template and threshold.
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

#include "detection/frame/frame_counts.h"
#include "detection/frame/repeated_frame.h"

namespace detection {
namespace {

cv::Mat noise_frame(cv::Size size, std::uint64_t seed) {
    cv::Mat m(size, CV_8UC3);
    cv::RNG(seed).fill(m, cv::RNG::UNIFORM, 0, 256);
    return m;
}

matching::ThresholdDecision a_decision() {
    return matching::ThresholdDecision{true, matching::MatchOutcome{cv::Point(3, 4), 0.95}};
}

struct OnePixel {
    const char* where;
    cv::Point at;
    int channel;
};

// A grab that differs from the remembered one in one byte, anywhere: first and
// last pixel, every channel, the last byte of the last row.
TEST(RepeatedFrame, NeverReusedForAFrameThatDiffersInOnePixel) {
    const cv::Size size(621, 456);
    const cv::Mat frame = noise_frame(size, 1);
    const auto templ = std::make_shared<const cv::Mat>(noise_frame({40, 16}, 2));
    const OnePixel changes[] = {
        {"first byte", {0, 0}, 0},
        {"green of the first pixel", {0, 0}, 1},
        {"red in the middle", {310, 228}, 2},
        {"end of the first row", {620, 0}, 2},
        {"start of the last row", {0, 455}, 0},
        {"last byte", {620, 455}, 2},
    };
    RepeatedFrameDecision repeated;
    repeated.remember(frame, templ, 0.9, a_decision());
    ASSERT_TRUE(repeated.reuse(frame.clone(), templ, 0.9).has_value());
    for (const OnePixel& change : changes) {
        for (const int delta : {1, 128, 255}) {
            cv::Mat grab = frame.clone();
            grab.at<cv::Vec3b>(change.at)[change.channel] += static_cast<std::uint8_t>(delta);
            EXPECT_FALSE(same_pixels(grab, frame)) << change.where << " +" << delta;
            EXPECT_FALSE(repeated.reuse(grab, templ, 0.9).has_value())
                << change.where << " +" << delta;
        }
    }
}

TEST(RepeatedFrame, ComparesRowsOfViewsAndRefusesOtherShapes) {
    const cv::Mat big = noise_frame({100, 80}, 3);
    const cv::Mat view = big(cv::Rect(7, 5, 60, 40));  // rows not contiguous
    EXPECT_TRUE(same_pixels(view, view.clone()));
    cv::Mat changed = view.clone();
    changed.at<cv::Vec3b>(39, 59)[2] ^= 1;
    EXPECT_FALSE(same_pixels(view, changed));
    // Equal bytes under another shape are not the same frame.
    EXPECT_FALSE(same_pixels(big, big.reshape(3, 40)));
    EXPECT_FALSE(same_pixels(big, cv::Mat(big.size(), CV_8UC4, cv::Scalar::all(0))));
    EXPECT_FALSE(same_pixels(cv::Mat(), big));
}

TEST(RepeatedFrame, DecidedAfreshUnderAnotherTemplateOrThreshold) {
    const cv::Mat frame = noise_frame({64, 48}, 4);
    const cv::Mat pixels = noise_frame({10, 8}, 5);
    const auto templ = std::make_shared<const cv::Mat>(pixels);
    RepeatedFrameDecision repeated;
    EXPECT_FALSE(repeated.reuse(frame, templ, 0.9).has_value());  // nothing remembered
    repeated.remember(frame, templ, 0.9, a_decision());
    const auto same = repeated.reuse(frame, templ, 0.9);
    ASSERT_TRUE(same.has_value());
    EXPECT_EQ(same->outcome.location, cv::Point(3, 4));
    EXPECT_EQ(same->outcome.score, 0.95);
    EXPECT_TRUE(same->score_exact);
    // A template installed anew, even with the same pixels, and any change of
    // the threshold.
    EXPECT_FALSE(repeated.reuse(frame, std::make_shared<const cv::Mat>(pixels), 0.9).has_value());
    EXPECT_FALSE(repeated.reuse(frame, templ, 0.91).has_value());
    EXPECT_FALSE(repeated.reuse(frame, templ, 0.8999999).has_value());
}

TEST(FrameCounts, RatesPerSecondSinceTheLastReading) {
    FrameCounts counts;
    counts.record(FrameKind::Matched);
    const FrameCounts::Rates first = counts.take_rates(10.0);  // no reading before
    EXPECT_EQ(first.matched_per_s, 0.0);
    for (int i = 0; i < 30; ++i) counts.record(FrameKind::Matched);
    for (int i = 0; i < 20; ++i) counts.record(FrameKind::Repeated);
    const FrameCounts::Rates rates = counts.take_rates(10.5);
    EXPECT_DOUBLE_EQ(rates.matched_per_s, 60.0);
    EXPECT_DOUBLE_EQ(rates.repeated_per_s, 40.0);
    EXPECT_EQ(frame_counts_text(rates), "每秒匹配 60.0 帧，跳过未变画面 40.0 帧");
}

}  // namespace
}  // namespace detection
