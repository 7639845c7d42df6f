// The control window's action-key row and its threshold handling, with the fake
// platform and recorded dialogs: what reaches last_config.json, byte for byte.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <opencv2/imgcodecs.hpp>

#include <gtest/gtest.h>

#include "app/score_plot_widget.h"
#include "app/screen_matcher_gui.h"
#include "app/threshold_debug_window.h"
#include "control_window_fixture.h"
#include "support/fake_platform/fake_input.h"
#include "support/fake_platform/fake_key_hook.h"
#include "support/fake_platform/fake_screen.h"
#include "support/fake_platform/fake_system.h"
#include "support/recording_dialogs.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using test_support::MessageKind;

class ControlWindowKeysThresholdTest : public ControlWindowFixture {
  protected:
    void SetUp() override { enter_scratch_folder("meterlock_keys_", ModelFolder::Create); }
    void TearDown() override {
        stop();
        ControlWindowFixture::TearDown();
    }

    ScreenMatcherGUI& start() { return start_window(); }
    // Closing saves; the window is gone afterwards.
    void stop() { close_window(); }

    static std::string file_bytes() {
        std::ifstream in("last_config.json", std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }
    static void write_file(const std::string& bytes) {
        std::ofstream("last_config.json", std::ios::binary) << bytes;
    }
    // Replaces the one occurrence of `from`, so that a fixture edit cannot miss.
    static std::string replaced(std::string text, const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    }
    // The file as the program writes it with the defaults.
    std::string program_written_defaults() {
        start();
        stop();
        return file_bytes();
    }
    // Opens the chooser through `button` and picks the letter key shown as `display`.
    static void choose_letter(QPushButton* button, const QString& display) {
        QTimer::singleShot(0, [display] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QDialog*>(top);
                if (!dialog || !dialog->isVisible()) continue;
                EXPECT_EQ(dialog->windowTitle(), QStringLiteral("选择动作键"));
                auto* tabs = dialog->findChild<QTabWidget*>();
                tabs->setCurrentIndex(1);
                for (auto* key : tabs->widget(1)->findChildren<QPushButton*>()) {
                    if (key->text() == display) key->click();
                }
            }
        });
        button->click();
    }
    std::string saved_threshold() const {
        const std::string bytes = file_bytes();
        const std::string key = "\"threshold\": \"";
        const std::size_t at = bytes.find(key);
        if (at == std::string::npos) return {};
        const std::size_t from = at + key.size();
        return bytes.substr(from, bytes.find('"', from) - from);
    }
};

// The row shows the slots d, z, x, c, v of the file; restoring and closing
// writes the file back byte for byte, and a change touches only its own key.
TEST_F(ControlWindowKeysThresholdTest, ActionKeyRowRestoresAndSavesTheExistingKeysByteExactly) {
    const std::string defaults = program_written_defaults();
    std::string edited = replaced(defaults, R"("d_key": "alpha.d")", R"("d_key": "arrow.up")");
    edited = replaced(edited, R"("d_key_display": "字母 d")", R"("d_key_display": "上箭头键")");
    edited = replaced(edited, R"("use_d_key": false)", R"("use_d_key": true)");
    edited = replaced(edited, R"("use_v_key": false)", R"("use_v_key": true)");
    write_file(edited);

    ScreenMatcherGUI& gui = start();
    const ControlLayout& w = gui.widgets();
    struct Shown {
        const char* display;
        bool enabled;
    };
    const Shown expected[] = {{"上箭头键", true},
                              {"字母 z", false},
                              {"字母 x", false},
                              {"字母 c", false},
                              {"字母 v", true}};
    for (std::size_t i = 0; i < ControlLayout::ACTION_KEY_COUNT; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(w.action_key_display_labels[i]->text(), QString::fromUtf8(expected[i].display));
        EXPECT_EQ(w.use_action_key_checks[i]->isChecked(), expected[i].enabled);
        EXPECT_TRUE(w.action_key_display_labels[i]->isVisibleTo(root_.get()));
    }
    EXPECT_EQ(gui.key_slots()[1].key, "arrow.up");
    stop();
    EXPECT_EQ(file_bytes(), edited);  // nothing restored is written differently

    // A chosen key and a ticked box are saved at once, in their own keys only.
    ScreenMatcherGUI& again = start();
    choose_letter(again.widgets().select_action_key_btns[1], QStringLiteral("字母 q"));
    EXPECT_EQ(again.widgets().action_key_display_labels[1]->text(), QStringLiteral("字母 q"));
    EXPECT_EQ(again.widgets().status_label->text(), QStringLiteral("已选择动作键: 字母 q"));
    EXPECT_FALSE(again.widgets().use_action_key_checks[1]->isChecked());  // choosing is no tick
    std::string expected_file = replaced(edited, R"("z_key": "alpha.z")", R"("z_key": "alpha.q")");
    expected_file =
        replaced(expected_file, R"("z_key_display": "字母 z")", R"("z_key_display": "字母 q")");
    EXPECT_EQ(file_bytes(), expected_file);

    again.widgets().use_action_key_checks[2]->click();
    EXPECT_TRUE(again.key_slots()[3].enabled);
    expected_file = replaced(expected_file, R"("use_x_key": false)", R"("use_x_key": true)");
    EXPECT_EQ(file_bytes(), expected_file);
    again.widgets().use_action_key_checks[0]->click();
    EXPECT_FALSE(again.key_slots()[1].enabled);
    expected_file = replaced(expected_file, R"("use_d_key": true)", R"("use_d_key": false)");
    EXPECT_EQ(file_bytes(), expected_file);
    stop();
    EXPECT_EQ(file_bytes(), expected_file);
}

// A threshold that is out of range or no number never reaches the file, by any
// save (watcher, another field's save, closing); the last valid one stays and
// comes back at the next start. A start refused for it leaves the status alone.
TEST_F(ControlWindowKeysThresholdTest, BadThresholdNeverReachesTheFile) {
    const char* bad_texts[] = {"1.5", "abc", "", "0.05", "0.9.1", "nan"};
    cv::Mat picture(8, 8, CV_8UC3, cv::Scalar(40, 80, 120));
    ASSERT_TRUE(cv::imwrite("model/1k.png", picture));
    for (const char* bad : bad_texts) {
        SCOPED_TRACE(bad);
        fs::remove("last_config.json");
        ScreenMatcherGUI& gui = start();
        ASSERT_TRUE(gui.current_template());
        gui.threshold().set_text(QStringLiteral("0.8"));
        gui.auto_save_config();
        ASSERT_EQ(saved_threshold(), "0.8");

        // Typed key by key: on the way, "1" of "1.5" or "0.9" of "0.9.1" is valid
        // for a moment; what counts is the text left in the entry.
        QLineEdit* entry = gui.widgets().threshold_entry;
        entry->selectAll();
        QTest::keyClick(entry, Qt::Key_Backspace);
        QTest::keyClicks(entry, QString::fromUtf8(bad));
        EXPECT_EQ(gui.threshold().text(), QString::fromUtf8(bad));
        gui.auto_save_config();  // as a region write would make it
        EXPECT_EQ(saved_threshold(), "0.8");

        const QString status_before = gui.widgets().status_label->text();
        dialogs_->messages.clear();
        gui.widgets().start_btn->click();
        EXPECT_FALSE(gui.is_running());
        ASSERT_EQ(dialogs_->messages.size(), 1u);
        EXPECT_EQ(dialogs_->messages[0].title, QStringLiteral("输入错误"));
        EXPECT_EQ(dialogs_->messages[0].text, QStringLiteral("阈值必须在0.1到1.0之间"));
        EXPECT_EQ(gui.widgets().status_label->text(), status_before);

        stop();  // the closing save
        EXPECT_EQ(saved_threshold(), "0.8");
        ScreenMatcherGUI& restarted = start();
        EXPECT_EQ(restarted.widgets().threshold_entry->text(), QStringLiteral("0.8"));
        stop();
    }
}

// A file left with a bad threshold (by hand or by an older version): the value
// is skipped at restore (the file is kept aside as .bad), the entry shows the
// default the run will use, and the next save writes that default.
TEST_F(ControlWindowKeysThresholdTest, BadThresholdInTheFileIsNotRestoredNorWrittenBack) {
    write_file(
        replaced(program_written_defaults(), R"("threshold": "0.90")", R"("threshold": "1.5")"));
    ScreenMatcherGUI& gui = start();
    EXPECT_EQ(gui.widgets().threshold_entry->text(), QStringLiteral("0.90"));
    EXPECT_FALSE(gui.widgets().threshold_entry->styleSheet().contains(QStringLiteral("#FF4444")));
    gui.auto_save_config();
    EXPECT_EQ(saved_threshold(), "0.90");
}

// The active preset stays pressed in, whichever way the value came.
TEST_F(ControlWindowKeysThresholdTest, ActivePresetFollowsTheThreshold) {
    ScreenMatcherGUI& gui = start();
    QPushButton* training = gui.widgets().training_preset_btn;
    QPushButton* match = gui.widgets().match_preset_btn;
    EXPECT_FALSE(training->toolTip().isEmpty());
    EXPECT_FALSE(match->toolTip().isEmpty());
    struct Case {
        const char* text;  // nullptr: press the button named in `press`
        QPushButton* press;
        bool training_on;
        bool match_on;
    };
    const Case cases[] = {
        {nullptr, nullptr, true, false},                                  // the default 0.90
        {nullptr, match, false, true},    {nullptr, match, false, true},  // twice stays on
        {"0.9", nullptr, true, false},    {"0.87", nullptr, false, false},
        {"0.850", nullptr, false, true},  {"1.5", nullptr, false, false},
        {nullptr, training, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "button");
        if (c.press) c.press->click();
        if (c.text) gui.threshold().set_text(QString::fromUtf8(c.text));
        EXPECT_EQ(training->isChecked(), c.training_on);
        EXPECT_EQ(match->isChecked(), c.match_on);
    }
    // The tuning window names its buttons' effect in the player's terms.
    gui.open_threshold_debug();
    ThresholdDebugWindow* window = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<ThresholdDebugWindow*>(top)) window = found;
    }
    ASSERT_NE(window, nullptr);
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("略晚")) {
            EXPECT_TRUE(button->toolTip().contains(QStringLiteral("出手偏晚")));
            EXPECT_TRUE(button->toolTip().contains(QStringLiteral("更早松键")));
            button->click();
        }
    }
    EXPECT_EQ(gui.threshold().text(), QStringLiteral("0.89"));
    window->close();
}

// The tuning window's suggestion follows the run the plot followed: it appears
// when the run ends, and applying it is the same as typing it (entry, plot
// line, the file).
TEST_F(ControlWindowKeysThresholdTest, TuningWindowSuggestionFromTheLastRunIsSaved) {
    ScreenMatcherGUI& gui = start();
    gui.open_threshold_debug();
    ThresholdDebugWindow* window = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<ThresholdDebugWindow*>(top)) window = found;
    }
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->suggestion().outcome, RunSuggestion::Outcome::NoRun);

    // One shot over far-below frames, reacted on its first frame over 0.90
    // and peaking at 0.98 two frames later.
    std::vector<detection::ScoreSample> run;
    double time_s = 50.0;
    const auto add = [&](double score, bool far_below) {
        detection::ScoreSample s;
        s.time_s = time_s;
        s.score = score;
        s.far_below = far_below;
        run.push_back(s);
        time_s += 0.01;
    };
    for (int i = 0; i < 20; ++i) add(0.75, true);
    for (const double score : {0.6, 0.7, 0.8, 0.91, 0.95, 0.98, 0.9, 0.7}) {
        if (score == 0.91) {
            detection::ScoreSample mark;
            mark.kind = detection::ScoreSample::Kind::Reaction;
            mark.time_s = time_s;
            mark.score = score;
            run.push_back(mark);
        }
        add(score, false);
    }
    for (int i = 0; i < 20; ++i) add(0.75, true);
    ScorePlotWidget& plot = *gui.widgets().score_plot;
    std::vector<std::vector<detection::ScoreSample>> batches = {{}, run};
    plot.set_sources(
        [&batches] {
            std::vector<detection::ScoreSample> next = std::move(batches.front());
            if (batches.size() > 1) batches.erase(batches.begin());
            return next;
        },
        [&time_s] { return time_s; }, [] { return false; });
    plot.begin_run();
    plot.poll();  // the run's last batch: the run has ended
    ASSERT_EQ(window->suggestion().outcome, RunSuggestion::Outcome::Scored);
    // Release 0.98 (the peak, not the reacted 0.91); others at most 0.80.
    EXPECT_TRUE(window->suggestion_label_text().contains(QStringLiteral("建议阈值 0.89")))
        << window->suggestion_label_text().toStdString();

    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("使用建议阈值")) button->click();
    }
    EXPECT_EQ(gui.widgets().threshold_entry->text(), QStringLiteral("0.89"));
    EXPECT_DOUBLE_EQ(plot.model().threshold(), 0.89);
    window->close();
    stop();
    EXPECT_EQ(saved_threshold(), "0.89");
}

}  // namespace
}  // namespace app
