// The start/stop hotkey of the control window on the fake platform: a press
// does what a click on "开启识别" does at that moment, a notice over the game
// says what happened, and the key comes from the preferences file.
#include <filesystem>
#include <fstream>
#include <string>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/hotkey_notice.h"
#include "app/run_hotkey.h"
#include "app/screen_matcher_gui.h"
#include "control_window_fixture.h"

namespace app {
namespace {

using platform::HookDecision;

class RunHotkeyTest : public ControlWindowFixture {
  protected:
    void SetUp() override {
        enter_scratch_folder("meterlock_run_hotkey_", ModelFolder::None);
        start_window();
    }
    const ControlLayout& widgets() const { return gui_->widgets(); }
    HotkeyNotice& notice() { return gui_->run_hotkey().notice(); }
};

TEST_F(RunHotkeyTest, StartsAndStopsARunAsTheButtonDoesAndSaysSoOverTheGame) {
    use_solid_template();
    EXPECT_EQ(widgets().run_hotkey_label->text(), QStringLiteral("F10 开启/停止"));
    EXPECT_FALSE(notice().is_showing());

    EXPECT_EQ(key_hook_->deliver("f10"), HookDecision::Swallow);  // the game never sees it
    ASSERT_TRUE(QTest::qWaitFor([&] { return gui_->is_running(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return widgets().start_btn->text() == QStringLiteral("停止识别"); }, 5000));
    EXPECT_TRUE(notice().is_showing());
    EXPECT_EQ(notice().text(), QStringLiteral("识别已开启（F10 停止）"));
    EXPECT_TRUE(dialogs_->messages.empty());

    EXPECT_EQ(key_hook_->deliver("f10"), HookDecision::Swallow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gui_->is_running(); }, 5000));
    EXPECT_EQ(notice().text(), QStringLiteral("识别已停止（F10 开启）"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return widgets().start_btn->text() == QStringLiteral("开启识别"); }, 5000));
    EXPECT_FALSE(gui_->is_running());
    EXPECT_EQ(key_hook_->deliver("f9"), HookDecision::Pass);  // other keys untouched

    // While the button takes no click (a run stopping), the key takes no press.
    widgets().start_btn->setEnabled(false);
    widgets().start_btn->setText(QStringLiteral("停止中..."));
    key_hook_->deliver("f10");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return notice().text() == QStringLiteral("停止中..."); }, 5000));
    EXPECT_FALSE(gui_->is_running());
}

// A start the button would refuse is refused with the button's own dialog,
// and the notice gives its first line.
TEST_F(RunHotkeyTest, ARefusedStartSaysWhyAsTheButtonDoes) {
    gui_->update_region(0, 0, 64, 48);  // no template in the folder
    widgets().start_btn->click();
    ASSERT_EQ(dialogs_->messages.size(), 1u);
    const test_support::RecordedMessage by_button = dialogs_->messages[0];

    key_hook_->deliver("f10");
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs_->messages.size() == 2; }, 5000));
    EXPECT_EQ(dialogs_->messages[1].title, by_button.title);
    EXPECT_EQ(dialogs_->messages[1].text, by_button.text);
    EXPECT_FALSE(gui_->is_running());
    EXPECT_TRUE(notice().is_showing());
    EXPECT_EQ(notice().text(),
              QStringLiteral("无法开启识别: ") + by_button.text.section(QLatin1Char('\n'), 0, 0));
}

// The key is the preferences file's "run_hotkey"; a key that cannot be taken
// is said beside the button, and no other key is taken in its place.
TEST_F(RunHotkeyTest, TheKeyComesFromThePreferencesAndAKeyNotTakenIsSaid) {
    struct Case {
        const char* name;
        const char* preferences;
        std::optional<std::string> add_failure;
        const char* label;
        const char* problem;  // in the tooltip; nullptr: the key is in place
        const char* key;      // swallowed when in place
    };
    const Case cases[] = {
        {"another key", R"({"run_hotkey": "Pause"})", {}, "PAUSE 开启/停止", nullptr, "pause"},
        {"the capture key",
         R"({"capture_hotkey": "f9", "run_hotkey": "F9"})",
         {},
         "F9 热键不可用",
         "与截取模板的热键相同",
         "f9"},
        {"taken by another program", "{}", "grabbed by another client", "F10 热键不可用",
         "grabbed by another client", "f10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream("meterlock_preferences.json") << c.preferences;
        key_hook_->set_add_failure(c.add_failure);
        start_window();
        key_hook_->set_add_failure(std::nullopt);
        const QLabel* label = widgets().run_hotkey_label;
        EXPECT_EQ(label->text(), QString::fromUtf8(c.label));
        if (c.problem == nullptr) {
            EXPECT_EQ(key_hook_->deliver(c.key), HookDecision::Swallow);
            EXPECT_EQ(key_hook_->deliver("f10"), HookDecision::Pass);
        } else {
            EXPECT_TRUE(label->toolTip().contains(QString::fromUtf8(c.problem)))
                << label->toolTip().toStdString();
            EXPECT_EQ(key_hook_->deliver(c.key), HookDecision::Pass);
        }
        discard_window();
        EXPECT_EQ(key_hook_->hook_count(), 0u);  // the window gave its key back
    }
}

}  // namespace
}  // namespace app
