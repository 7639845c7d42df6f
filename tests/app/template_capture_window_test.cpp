// The capture window's help in finding the release frame and its threshold,
// on frames of a filling meter whose release frame is known.
#include "app/template_capture_window.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include "app/frame_crop_view.h"
#include "app/frame_marker_strip.h"
#include "app/threshold_steps.h"
#include "capture/threshold_suggestion.h"
#include "ui/window_placement.h"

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

// A first template has nothing to compare with: the jump goes to the frame
// that changed most before the freeze key's frame, which comes after the
// release and may change even more (the player moving on).
TEST(TemplateCaptureWindowHelp, BestFrameOfAFirstTemplateIsTheLargestChangeBeforeTheFreeze) {
    constexpr int RELEASE = 6;
    constexpr int COUNT = 10;
    std::vector<capture::CapturedFrame> frames;
    for (int i = 0; i < COUNT; ++i) {
        cv::Mat image(64, 96, CV_8UC3, cv::Scalar(60, 60, 60));
        if (i == RELEASE) image(cv::Rect(8, 8, 40, 20)).setTo(cv::Scalar(255, 255, 255));
        if (i == COUNT - 1) image.setTo(cv::Scalar(0, 0, 0));  // the freeze frame: all changed
        frames.push_back({image, 0.016 * i});
    }
    TemplateCaptureWindow window(frames, QStringLiteral("model/1k.png"), {});
    window.show_frame(2);
    window.jump_to_best_frame();
    EXPECT_EQ(window.frame_index(), RELEASE);

    // Nothing changed before the freeze: the freeze frame, as before.
    std::vector<capture::CapturedFrame> still(4,
                                              {cv::Mat(64, 96, CV_8UC3, cv::Scalar(9, 9, 9)), 0.0});
    TemplateCaptureWindow still_window(still, QStringLiteral("model/1k.png"), {});
    still_window.show_frame(0);
    still_window.jump_to_best_frame();
    EXPECT_EQ(still_window.frame_index(), 3);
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

    // A crop of plain background is found everywhere: no threshold separates
    // it, and no other frame of that picture would; the advice says what helps.
    window.set_crop(QRect(0, 50, 40, 15));
    window.update_suggestion();
    ASSERT_TRUE(window.suggestion());
    EXPECT_FALSE(window.suggestion()->threshold);
    EXPECT_FALSE(apply->isEnabled());
    const QString advice = window.findChild<QLabel*>(QStringLiteral("suggestion_label"))->text();
    EXPECT_TRUE(advice.contains(QStringLiteral("一模一样"))) << advice.toStdString();
    EXPECT_TRUE(advice.contains(QStringLiteral("更小的框"))) << advice.toStdString();
}

// The release picture held for six frames: one moment, with a threshold, and
// the window says on which frame a run will release.
TEST(TemplateCaptureWindowHelp, AHeldReleasePictureIsSaidAndSeparated) {
    std::vector<capture::CapturedFrame> frames = meter_frames();
    for (int i = RELEASE_FRAME + 1; i < RELEASE_FRAME + 6; ++i) {
        frames[static_cast<std::size_t>(i)].image = frames[RELEASE_FRAME].image.clone();
    }
    TemplateCaptureWindow window(frames, QStringLiteral("model/1k.png"), {});
    window.show_frame(RELEASE_FRAME + 3);
    window.set_crop(QRect(METER_CROP.x, METER_CROP.y, METER_CROP.width, METER_CROP.height));
    window.update_suggestion();
    ASSERT_TRUE(window.suggestion());
    EXPECT_TRUE(window.suggestion()->threshold);
    const QString text = window.findChild<QLabel*>(QStringLiteral("suggestion_label"))->text();
    EXPECT_TRUE(text.contains(QStringLiteral("第 %1–%2 帧画面相同，识别会在第 %1 帧松键")
                                  .arg(RELEASE_FRAME + 1)
                                  .arg(RELEASE_FRAME + 6)))
        << text.toStdString();
}

// A capture as large as a real one (146 frames of 621x456): a still court,
// and the release picture over the meter in frames 80 and 81 only.
constexpr int LARGE_FRAME_COUNT = 146;
constexpr int PICTURE_FROM = 80;
const cv::Rect RELEASE_PICTURE(250, 300, 120, 40);

std::vector<capture::CapturedFrame> large_capture() {
    cv::Mat court(456, 621, CV_8UC3);
    cv::randu(court, cv::Scalar::all(40), cv::Scalar::all(140));
    cv::Mat released = court.clone();
    cv::rectangle(released, RELEASE_PICTURE, {0, 220, 255}, cv::FILLED);
    cv::line(released, {260, 305}, {360, 335}, {255, 255, 255}, 3);
    std::vector<capture::CapturedFrame> frames;
    for (int i = 0; i < LARGE_FRAME_COUNT; ++i) {
        const bool shows = i == PICTURE_FROM || i == PICTURE_FROM + 1;
        frames.push_back({shows ? released : court, 0.01 * i});  // shared pixels
    }
    return frames;
}

TEST(TemplateCaptureWindowHelp, MarkerStripShowsChangesAndScoresWhileSteppingGoesOn) {
    const std::vector<capture::CapturedFrame> frames = large_capture();
    TemplateCaptureWindow window(frames, QStringLiteral("model/1k.png"), {});
    const FrameMarkerStrip& strip = window.marker_strip();
    // The picture changes where the release picture comes and where it goes.
    const std::vector<double>& changes = strip.changes();
    ASSERT_EQ(changes.size(), frames.size());
    std::vector<int> changed;
    for (int i = 0; i < LARGE_FRAME_COUNT; ++i) {
        if (changes[static_cast<std::size_t>(i)] > 0.0) changed.push_back(i);
    }
    EXPECT_EQ(changed, (std::vector<int>{PICTURE_FROM, PICTURE_FROM + 2}));
    EXPECT_TRUE(strip.scores().empty());  // no template: no scores

    const auto reference =
        std::make_shared<const cv::Mat>(frames[PICTURE_FROM].image(RELEASE_PICTURE).clone());
    window.set_reference_template(reference);
    // Scored between events, a few frames at a time: nothing yet, and the
    // keys step meanwhile.
    EXPECT_FALSE(window.reference_scored());
    EXPECT_TRUE(window.reference_scores().empty());
    QCoreApplication::processEvents();
    EXPECT_LT(window.reference_scores().size(), frames.size());
    QTest::keyClick(&window, Qt::Key_Home);
    EXPECT_EQ(window.frame_index(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.reference_scored(); }, 60000));
    EXPECT_EQ(window.reference_scores(), capture::score_frames(frames, *reference));
    EXPECT_EQ(strip.scores(), window.reference_scores());
    EXPECT_NEAR(window.reference_scores()[PICTURE_FROM], 1.0, 1e-6);
    EXPECT_LT(window.reference_scores()[0], 0.9);

    // A click on the strip picks the frame under the pointer; the strip marks
    // the frame shown.
    window.resize(900, window.height());
    window.show();
    auto* strip_widget = window.findChild<FrameMarkerStrip*>(QStringLiteral("frame_marker_strip"));
    ASSERT_EQ(strip_widget, &strip);
    const int x = (2 * PICTURE_FROM + 1) * strip.width() / (2 * LARGE_FRAME_COUNT);
    EXPECT_EQ(strip.frame_at(x), PICTURE_FROM);
    QTest::mouseClick(strip_widget, Qt::LeftButton, {}, QPoint(x, strip.height() / 2));
    EXPECT_EQ(window.frame_index(), PICTURE_FROM);
    EXPECT_TRUE(window.findChild<QLabel*>(QStringLiteral("frame_label"))
                    ->text()
                    .contains(QStringLiteral("模板匹配度 1.000")));
}

// On a small screen the window keeps off the detection region and the
// control window by showing the frame smaller; where no size would do, it
// shows the largest frame the screen holds.
TEST(TemplateCaptureWindowPlacement, KeepsOffTheRegionAndTheControlWindowShrinkingTheFrame) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget control;
    control.setGeometry(screen.left(), screen.top(), 160, screen.height() - 40);
    control.show();
    ui::set_anchor_window(&control);
    const std::vector<capture::CapturedFrame> frames = meter_frames();
    // A 220 px wide frame is enlarged 4 times where there is room: wider than
    // this screen beside the control window.
    constexpr double FULL_SCALE = 4.0;
    struct PlacementCase {
        const char* what;
        QRect region;
        bool clear;
    };
    const PlacementCase cases[] = {
        {"the region takes the lower half",
         QRect(screen.left() + 170, screen.center().y(), screen.width() - 170, screen.height() / 2),
         true},
        {"the region takes all beside the control window",
         QRect(screen.left() + 170, screen.top(), screen.width() - 170, screen.height()), false},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.what);
        ui::set_keep_clear_region(c.region);
        TemplateCaptureWindow window(frames, QStringLiteral("model/1k.png"), {});
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QRect placed = window.frameGeometry();
        EXPECT_TRUE(screen.contains(placed));
        const double scale = window.findChild<FrameCropView*>()->scale();
        if (c.clear) {
            EXPECT_FALSE(placed.intersects(control.frameGeometry()));
            EXPECT_FALSE(placed.intersects(c.region));
            EXPECT_LT(scale, FULL_SCALE);
        } else {
            EXPECT_FALSE(placed.intersects(control.frameGeometry()));
        }
    }
    ui::set_keep_clear_region({});
    ui::set_anchor_window(nullptr);
}

}  // namespace
}  // namespace app
