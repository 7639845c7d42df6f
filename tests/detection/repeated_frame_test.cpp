// Skipping unchanged frames: each grab is compared with the one before it, and
// a decision is reused only for a repeat of the same picture under the same
// template and threshold.
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

#include "detection/frame/frame_counts.h"
#include "detection/frame/repeated_frame.h"
#include "detection/template_set.h"

namespace detection {
namespace {

cv::Mat noise_frame(cv::Size size, std::uint64_t seed) {
    cv::Mat m(size, CV_8UC3);
    cv::RNG(seed).fill(m, cv::RNG::UNIFORM, 0, 256);
    return m;
}

SetDecision a_decision() {
    return SetDecision{
        matching::ThresholdDecision{true, matching::MatchOutcome{cv::Point(3, 4), 0.95}}, 0};
}

// A set of one template, published as the control window does.
std::shared_ptr<const TemplateSet> set_of(const cv::Mat& image) {
    return std::make_shared<const TemplateSet>(
        TemplateSet{{"模板1", std::make_shared<const cv::Mat>(image)}});
}

struct OnePixel {
    const char* where;
    cv::Point at;
    int channel;
};

// A grab that differs from the grab before it in one byte, anywhere (first
// and last pixel, every channel, the last byte of the last row), is a new
// picture: never marked unchanged, never given the earlier decision.
TEST(RepeatedFrame, NeverSkipsAFrameThatDiffersInOnePixel) {
    const cv::Size size(621, 456);
    const cv::Mat frame = noise_frame(size, 1);
    const auto templ = set_of(noise_frame({40, 16}, 2));
    const OnePixel changes[] = {
        {"first byte", {0, 0}, 0},
        {"green of the first pixel", {0, 0}, 1},
        {"red in the middle", {310, 228}, 2},
        {"end of the first row", {620, 0}, 2},
        {"start of the last row", {0, 455}, 0},
        {"last byte", {620, 455}, 2},
    };
    for (const OnePixel& change : changes) {
        for (const int delta : {1, 128, 255}) {
            SCOPED_TRACE(std::string(change.where) + " +" + std::to_string(delta));
            GrabSequence grabs;
            RepeatedFrameDecision decisions;
            const GrabIdentity first = grabs.next(frame);
            EXPECT_FALSE(first.unchanged);
            decisions.remember(first, templ, 0.9, a_decision());
            const GrabIdentity again = grabs.next(frame.clone());
            EXPECT_TRUE(again.unchanged);
            EXPECT_EQ(again.picture_id, first.picture_id);
            ASSERT_TRUE(decisions.reuse(again, templ, 0.9).has_value());

            cv::Mat grab = frame.clone();
            grab.at<cv::Vec3b>(change.at)[change.channel] += static_cast<std::uint8_t>(delta);
            EXPECT_FALSE(same_pixels(grab, frame));
            const GrabIdentity changed = grabs.next(grab);
            EXPECT_FALSE(changed.unchanged);
            EXPECT_NE(changed.picture_id, first.picture_id);
            EXPECT_FALSE(decisions.reuse(changed, templ, 0.9).has_value());
            // The grab after it is compared with the changed one, not the first.
            const GrabIdentity back = grabs.next(frame);
            EXPECT_FALSE(back.unchanged);
            EXPECT_FALSE(decisions.reuse(back, templ, 0.9).has_value());
        }
    }
}

// The kept grab is compared as it was grabbed, even when the caller then
// changes its own frame in place (the single-thread loop marks matches on it).
TEST(RepeatedFrame, OwnCopyKeepsTheGrabAsItWas) {
    cv::Mat frame = noise_frame({64, 48}, 6);
    const cv::Mat grabbed = frame.clone();
    GrabSequence grabs;
    grabs.next(frame);
    grabs.keep_own_copy();
    frame.at<cv::Vec3b>(10, 10) = cv::Vec3b(0, 0, 255);
    EXPECT_TRUE(grabs.next(grabbed).unchanged);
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

TEST(RepeatedFrame, DecidedAfreshUnderAnotherTemplateThresholdOrPicture) {
    const cv::Mat pixels = noise_frame({10, 8}, 5);
    const auto templ = set_of(pixels);
    const GrabIdentity picture{false, 7};
    const GrabIdentity repeat{true, 7};
    RepeatedFrameDecision repeated;
    EXPECT_FALSE(repeated.reuse(repeat, templ, 0.9).has_value());  // nothing remembered
    repeated.remember(picture, templ, 0.9, a_decision());
    const auto same = repeated.reuse(repeat, templ, 0.9);
    ASSERT_TRUE(same.has_value());
    EXPECT_EQ(same->decision.outcome.location, cv::Point(3, 4));
    EXPECT_EQ(same->decision.outcome.score, 0.95);
    EXPECT_TRUE(same->decision.score_exact);
    struct Case {
        const char* what;
        GrabIdentity grab;
        std::shared_ptr<const TemplateSet> templ;
        double threshold;
    };
    const Case cases[] = {
        // A set published anew (a template added, removed or renamed), even
        // with the same pixels.
        {"another template set", repeat, set_of(pixels), 0.9},
        {"a higher threshold", repeat, templ, 0.91},
        {"a lower threshold", repeat, templ, 0.8999999},
        {"a later picture", {true, 8}, templ, 0.9},
        {"an earlier picture", {true, 6}, templ, 0.9},
        // The first grab of a picture is always matched.
        {"a grab not marked unchanged", picture, templ, 0.9},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(repeated.reuse(c.grab, c.templ, c.threshold).has_value()) << c.what;
    }
    // A worker that finishes an older picture late leaves the newer decision.
    repeated.remember({false, 9}, templ, 0.9, a_decision());
    repeated.remember(picture, templ, 0.9, SetDecision{});
    EXPECT_TRUE(repeated.reuse({true, 9}, templ, 0.9).has_value());
    EXPECT_FALSE(repeated.reuse(repeat, templ, 0.9).has_value());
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
