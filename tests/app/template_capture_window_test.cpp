// The capture window's help in finding the release frame and its threshold,
// on frames of a filling meter whose release frame is known.
#include "app/template_capture_window.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include "app/threshold_steps.h"

namespace app {
namespace {

constexpr int FRAME_COUNT = 60;
constexpr int RELEASE_FRAME = 37;
const cv::Rect METER_CROP(60, 14, 70, 28);

std::vector<capture::CapturedFrame> meter_frames() {
    std::vector<capture::CapturedFrame> frames;
    for (int i = 0; i < FRAME_COUNT; ++i) {
        cv::Mat image(70, 220, CV_8UC3, cv::Scalar(60, 110, 140));
        for (int x = 0; x < image.cols; x += 9) {
            cv::line(image, {x, 0}, {x + 30, image.rows}, cv::Scalar(80, 130, 160));
        }
        cv::rectangle(image, {10, 20, 180, 16}, {30, 30, 30}, cv::FILLED);
        cv::rectangle(image, {10, 20, 3 * i + 1, 16}, {0, 220, 255}, cv::FILLED);
        cv::line(image, {10 + 3 * RELEASE_FRAME, 16}, {10 + 3 * RELEASE_FRAME, 40},
                 {255, 255, 255});
        frames.push_back({image, 0.01 * i});
    }
    return frames;
}

TEST(TemplateCaptureWindowHelp, BestFrameJumpAndKeyboardSteps) {
    const std::vector<capture::CapturedFrame> frames = meter_frames();
    TemplateCaptureWindow window(frames, QStringLiteral("model/1k.png"), {});
    EXPECT_EQ(window.frame_index(), FRAME_COUNT - 1);  // opens on the freeze frame

    // Without a template the jump goes to the freeze frame.
    window.show_frame(3);
    window.jump_to_best_frame();
    EXPECT_EQ(window.frame_index(), FRAME_COUNT - 1);

    window.set_reference_template(
        std::make_shared<const cv::Mat>(frames[RELEASE_FRAME].image(METER_CROP).clone()));
    window.findChild<QPushButton*>(QStringLiteral("best_frame_btn"))->click();
    EXPECT_EQ(window.frame_index(), RELEASE_FRAME);
    EXPECT_TRUE(window.findChild<QLabel*>(QStringLiteral("frame_label"))
                    ->text()
                    .contains(QStringLiteral("模板匹配度 1.000")));

    struct Step {
        Qt::Key key;
        int index_after;
    };
    const Step steps[] = {{Qt::Key_Home, 0},
                          {Qt::Key_PageDown, 10},
                          {Qt::Key_Right, 11},
                          {Qt::Key_Left, 10},
                          {Qt::Key_PageUp, 0},
                          {Qt::Key_Left, 0},  // stays at the first
                          {Qt::Key_End, FRAME_COUNT - 1},
                          {Qt::Key_PageDown, FRAME_COUNT - 1},
                          {Qt::Key_B, RELEASE_FRAME}};
    for (const Step& step : steps) {
        QTest::keyClick(&window, step.key);
        EXPECT_EQ(window.frame_index(), step.index_after) << step.key;
    }
}

TEST(TemplateCaptureWindowHelp, SuggestedThresholdSeparatesTheReleaseFrameAndApplies) {
    const std::vector<capture::CapturedFrame> frames = meter_frames();
    TemplateCaptureWindow window(frames, QStringLiteral("model/1k.png"), {});
    QString applied;
    window.set_threshold_handler([&applied](const QString& text) { applied = text; });
    auto* apply = window.findChild<QPushButton*>(QStringLiteral("apply_suggestion_btn"));
    ASSERT_NE(apply, nullptr);
    EXPECT_FALSE(apply->isEnabled());

    window.show_frame(RELEASE_FRAME);
    window.set_crop(QRect(METER_CROP.x, METER_CROP.y, METER_CROP.width, METER_CROP.height));
    window.update_suggestion();
    ASSERT_TRUE(window.suggestion());
    const capture::ThresholdSuggestion& s = *window.suggestion();
    EXPECT_EQ(s.release_index, static_cast<std::size_t>(RELEASE_FRAME));
    EXPECT_NEAR(s.release_score, 1.0, 1e-9);
    ASSERT_TRUE(s.best_other_index);
    ASSERT_TRUE(s.threshold);
    EXPECT_GT(*s.threshold, s.best_other_score);
    EXPECT_LT(*s.threshold, s.release_score);
    const QString text = window.findChild<QLabel*>(QStringLiteral("suggestion_label"))->text();
    const QString threshold_text = QString::fromStdString(format_threshold(*s.threshold));
    EXPECT_TRUE(text.contains(QStringLiteral("建议阈值 ") + threshold_text)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("其他帧最高"))) << text.toStdString();

    ASSERT_TRUE(apply->isEnabled());
    apply->click();
    EXPECT_EQ(applied, threshold_text);

    // A crop of plain background is found everywhere: no threshold separates it.
    window.set_crop(QRect(0, 50, 40, 15));
    window.update_suggestion();
    ASSERT_TRUE(window.suggestion());
    EXPECT_FALSE(window.suggestion()->threshold);
    EXPECT_FALSE(apply->isEnabled());
}

}  // namespace
}  // namespace app
