// A new player's first steps in the order the window points to them: the
// region first, then the capture.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/control_window_fixture.h"
#include "app/template_capture.h"

namespace app {
namespace {

class FirstStepsTest : public ControlWindowFixture {
  protected:
    void SetUp() override {
        enter_scratch_folder("meterlock_first_steps_", ModelFolder::None);
        start_window();
    }
    bool stands_out(QPushButton* button) const { return !button->styleSheet().isEmpty(); }
};

TEST_F(FirstStepsTest, TheRegionComesFirstAndTheCaptureOfAnUnsetRegionIsRefused) {
    const ControlLayout& w = gui_->widgets();
    TemplateCapture& capture = gui_->template_capture();
    EXPECT_TRUE(w.status_label->text().contains(QStringLiteral("先点“鼠标选择区域”")))
        << w.status_label->text().toStdString();
    EXPECT_TRUE(stands_out(w.select_region_btn));
    EXPECT_FALSE(stands_out(w.capture_template_btn));

    // The whole screen is no region to capture from.
    dialogs_->messages.clear();
    w.capture_template_btn->click();
    EXPECT_FALSE(capture.armed());
    ASSERT_EQ(dialogs_->messages.size(), 1u);
    EXPECT_EQ(dialogs_->messages[0].title, QStringLiteral("无法截取模板"));
    EXPECT_TRUE(dialogs_->messages[0].text.contains(QStringLiteral("“鼠标选择区域”")));
    EXPECT_TRUE(screen_.requests().empty());

    // A region chosen: the next step is said, and it is the capture's turn.
    gui_->update_region(100, 200, 64, 48);
    const QStringList status = w.status_label->text().split(QLatin1Char('\n'));
    ASSERT_EQ(status.size(), 2);
    EXPECT_EQ(status[0], QStringLiteral("已选择检测区域: X=100, Y=200, 宽=64, 高=48"));
    EXPECT_TRUE(status[1].startsWith(QStringLiteral("下一步：点“截取模板”")));
    EXPECT_FALSE(stands_out(w.select_region_btn));
    EXPECT_TRUE(stands_out(w.capture_template_btn));
    w.capture_template_btn->click();
    EXPECT_TRUE(capture.armed());
    w.cancel_capture_btn->click();
}

TEST_F(FirstStepsTest, ACaptureOfARegionOffTheDesktopIsRefusedWithTheWayOn) {
    const ControlLayout& w = gui_->widgets();
    gui_->update_region(1900, 0, 64, 48);  // partly right of the only screen
    // The region is the next step again, not the capture.
    EXPECT_TRUE(stands_out(w.select_region_btn));
    EXPECT_FALSE(stands_out(w.capture_template_btn));
    dialogs_->messages.clear();
    w.capture_template_btn->click();
    EXPECT_FALSE(gui_->template_capture().armed());
    ASSERT_EQ(dialogs_->messages.size(), 1u);
    EXPECT_TRUE(dialogs_->messages[0].text.contains(QStringLiteral("重新框选")))
        << dialogs_->messages[0].text.toStdString();
    // Typed back onto the screen: the capture's turn.
    gui_->region_text(0).set_text(QStringLiteral("100"));
    EXPECT_FALSE(stands_out(w.select_region_btn));
    EXPECT_TRUE(stands_out(w.capture_template_btn));
}

// A new folder ticks no action key: a run would release nothing. The row says
// so, and so does a run's status, until a key is ticked.
TEST_F(FirstStepsTest, WithNoActionKeyTickedTheRowAndTheRunSayNothingWillBeReleased) {
    const ControlLayout& w = gui_->widgets();
    const QString warning = QString::fromUtf8(NO_ACTION_KEY_TEXT);
    for (QCheckBox* check : w.use_action_key_checks) ASSERT_FALSE(check->isChecked());
    EXPECT_TRUE(w.no_action_key_label->isVisibleTo(root_.get()));
    EXPECT_EQ(w.no_action_key_label->text(), warning);

    use_solid_template();
    w.start_btn->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gui_->is_running(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.status_label->text().contains(warning); }, 5000));

    w.use_action_key_checks[0]->click();
    EXPECT_FALSE(w.no_action_key_label->isVisibleTo(root_.get()));
    EXPECT_FALSE(w.status_label->text().contains(warning));
    w.use_action_key_checks[0]->click();
    EXPECT_TRUE(w.no_action_key_label->isVisibleTo(root_.get()));
    EXPECT_TRUE(w.status_label->text().contains(warning));

    w.start_btn->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gui_->is_running(); }, 5000));
    EXPECT_FALSE(w.status_label->text().contains(warning));
    EXPECT_TRUE(w.no_action_key_label->isVisibleTo(root_.get()));
}

}  // namespace
}  // namespace app
