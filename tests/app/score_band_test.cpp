// How far below the threshold a run knows the scores: only near the threshold
// while nobody looks at the near misses, all of the wide band while the tuning
// window is open; the window says when the last run knew less.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/detection_components.h"
#include "app/screen_matcher_gui.h"
#include "app/threshold_debug_window.h"
#include "control_window_fixture.h"
#include "matching/template_search.h"

namespace app {
namespace {

using ScoreDetail = detection::DetectionState::ScoreDetail;

class ScoreBandTest : public ControlWindowFixture {
  protected:
    void SetUp() override {
        enter_scratch_folder("meterlock_score_band_", ModelFolder::None);
        start_window();
    }
    ThresholdDebugWindow* tuning_window() const {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<ThresholdDebugWindow*>(top)) return window;
        }
        return nullptr;
    }
    // A run on the matching screen until it has reacted, then stopped.
    void run_until_a_reaction() {
        const ControlLayout& w = gui_->widgets();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.start_btn->isEnabled(); }, 10000));
        w.start_btn->click();
        ASSERT_TRUE(gui_->is_running());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return w.score_plot->model().reaction_count() >= 1; }, 20000));
        w.start_btn->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.score_plot->following_run(); }, 10000));
    }
};

TEST_F(ScoreBandTest, TheTuningWindowWidensTheBandWhileItIsOpenAndSaysWhenARunKnewLess) {
    const detection::DetectionState& state = gui_->detection().state;
    EXPECT_EQ(state.score_detail.load(), ScoreDetail::NearThreshold);
    EXPECT_DOUBLE_EQ(state.score_band(), matching::NARROW_SCORE_BAND);
    screen_.set_fill(TEMPLATE_FILL);
    use_solid_template();
    run_until_a_reaction();  // the tuning window closed

    gui_->open_threshold_debug();
    ThresholdDebugWindow* window = tuning_window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(state.score_detail.load(), ScoreDetail::NearMisses);
    EXPECT_DOUBLE_EQ(state.score_band(), matching::EXACT_SCORE_BAND);
    EXPECT_TRUE(window->suggestion().narrow_band);
    EXPECT_TRUE(window->suggestion_label_text().contains(QString::fromUtf8(NARROW_BAND_NOTE)))
        << window->suggestion_label_text().toStdString();

    // A run with the window open knows every near miss: no note after it.
    run_until_a_reaction();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->suggestion().narrow_band; }, 10000));
    EXPECT_EQ(window->suggestion().outcome, RunSuggestion::Outcome::Scored);
    EXPECT_FALSE(window->suggestion_label_text().contains(QString::fromUtf8(NARROW_BAND_NOTE)));

    window->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tuning_window() == nullptr; }, 5000));
    EXPECT_EQ(state.score_detail.load(), ScoreDetail::NearThreshold);
}

}  // namespace
}  // namespace app
