/*
 * Drives the real control window through its widgets and follows the settings to the places they
 * end up: the window's texts, last_config.json and the record that a run reads. A test that needs
 * files at the start writes them before start(), because settings, templates and leftovers are
 * dealt with while the window is built. Edits of the threshold are saved after a delay, so tests
 * poll with saved_with(), or wait past the delay to show that no save comes. Closing the window,
 * save_last_config() and the choice of the back key write at once, and the file is checked
 * straight after them.
 */
#include "app/screen_matcher_gui.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>

#include <gtest/gtest.h>

#include "app/control/control_window.h"
#include "app/detection_components.h"
#include "app/screen_matcher_gui_fixture.h"
#include "region/qt/region_tools.h"
#include "settings/matcher_settings.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// The folder holds only an empty model directory, so the values seen here are the built-in
// defaults.
TEST_F(ScreenMatcherGuiTest, FirstStartHasDefaultsAndClosingSavesThem) {
    ScreenMatcherGUI& gui = start();
    EXPECT_EQ(root_->windowTitle(), QStringLiteral("CorvelNBA2KOL Ai锁扣篮条工具"));
    // The default template path applies before a settings file exists, and
    // its absence is said.
    EXPECT_EQ(gui.template_path(), QStringLiteral("model/1k.png"));
    EXPECT_FALSE(gui.current_template());
    // The expected text ends in a line break because more follows it in the status; only the first
    // line is fixed here.
    EXPECT_TRUE(gui.widgets().status_label->text().startsWith(
        QStringLiteral("未找到1k模板: model/1k.png\n")));
    EXPECT_EQ(gui.widgets().threshold_entry->text(), QStringLiteral("0.90"));
    EXPECT_EQ(gui.widgets().w_key_display_label->text(), QStringLiteral("字母 w"));
    EXPECT_TRUE(gui.widgets().use_w_key_check->isChecked());
    EXPECT_TRUE(gui.widgets().show_match_notification_check->isChecked());
    EXPECT_TRUE(gui.widgets().resolution_1k->isChecked());
    EXPECT_EQ(gui.widgets().fps_label->text(), QStringLiteral("FPS: 0"));
    // Building the window must not write the settings file by itself.
    EXPECT_FALSE(has_config());

    // The resolution buttons work before any settings file exists.
    ASSERT_TRUE(cv::imwrite("model/2k.png", cv::Mat(9, 15, CV_8UC3, cv::Scalar(9, 9, 9))));
    gui.widgets().resolution_2k->click();
    EXPECT_EQ(gui.template_path(), QStringLiteral("model/2k.png"));
    ASSERT_TRUE(gui.current_template());
    // cv::Mat takes rows first and cv::Size takes width first, so the 9 by 15 picture comes back
    // as Size(15, 9).
    EXPECT_EQ(gui.current_template()->size(), cv::Size(15, 9));
    EXPECT_EQ(gui.widgets().status_label->text(), QStringLiteral("已加载2k模板: 2k.png"));
    // No model/1k.png was written, so going back must drop the loaded picture as well as change
    // the path.
    gui.widgets().resolution_1k->click();
    EXPECT_FALSE(gui.current_template());  // never the 2K picture for 1K

    root_->close();  // the close request runs the closing sequence
    ASSERT_TRUE(has_config());
    const auto saved = config();
    // Region numbers are stored as strings, in one array with an entry for each resolution: entry
    // 0 is 1K and entry 1 is 2K.
    EXPECT_EQ(saved["screen_region"][0]["width"], "1920");
    EXPECT_EQ(saved["screen_region"][1]["x"], "847");
    EXPECT_EQ(saved["w_key_display"], "字母 w");
    // Counts the top-level keys of the file, so adding or dropping a setting means changing this
    // number too.
    EXPECT_EQ(saved.size(), 30u);
    EXPECT_FALSE(root_->isVisible());
}

// Both ends of the range are accepted: 0.1 and 1 pass, 0.05 and 1.01 do not. The whole text has to
// be a number, so 0.9a fails although it starts with a valid one.
TEST_F(ScreenMatcherGuiTest, ThresholdWatcherSavesOnlyValidValues) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {{"1", true},     {"1.0", true},   {"0.1", true}, {"0.05", false},
                          {"1.01", false}, {"0.9a", false}, {"", false}};
    ScreenMatcherGUI& gui = start();
    // Taken while the entry holds its valid default. Later styles are only compared with it, so
    // the test does not depend on how an invalid entry is marked.
    const QString normal = entry_style(gui);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Without this the file saved by an earlier valid case would still be there, and the
        // invalid cases would take it for a save of their own.
        fs::remove("last_config.json");
        // One write, as a paste or the settings make it (typing writes once per key).
        gui.threshold().set_text(QString::fromUtf8(c.text));
        EXPECT_EQ(gui.widgets().threshold_entry->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(entry_style(gui) == normal, c.valid);
        if (c.valid) {
            // A save follows about a second later (later on a loaded machine).
            EXPECT_TRUE(saved_with("threshold", c.text));
        } else {
            // That nothing happens cannot be polled for, so this waits 1300 ms, beyond the delay
            // of about a second, and then looks once.
            QTest::qWait(PAST_SAVE_DELAY_MS);
            EXPECT_FALSE(has_config());
        }
    }
}

TEST_F(ScreenMatcherGuiTest, TypingAndPresetsWriteTheThresholdAndSave) {
    ScreenMatcherGUI& gui = start();
    QLineEdit* entry = gui.widgets().threshold_entry;
    entry->selectAll();
    QTest::keyClick(entry, Qt::Key_Backspace);
    // The text passes through "0" and "0." on its way to 0.8. What counts is that the file ends up
    // with the value at which the typing stopped.
    QTest::keyClicks(entry, QStringLiteral("0.8"));
    EXPECT_EQ(gui.threshold().text(), QStringLiteral("0.8"));
    EXPECT_TRUE(saved_with("threshold", "0.8"));

    gui.widgets().match_preset_btn->click();
    EXPECT_EQ(gui.widgets().threshold_entry->text(), QStringLiteral("0.85"));
    EXPECT_TRUE(saved_with("threshold", "0.85"));
    gui.widgets().training_preset_btn->click();
    // 0.90 is also the default, but the file holds 0.85 by now, so this passes only after a new
    // save.
    EXPECT_TRUE(saved_with("threshold", "0.90"));
}

TEST_F(ScreenMatcherGuiTest, RestoreAtStartAndResolutionSwitch) {
    ASSERT_TRUE(cv::imwrite("model/2k.png", cv::Mat(10, 12, CV_8UC3, cv::Scalar(1, 2, 3))));
    // Threshold, back key, resolution and notification all differ from the first-start defaults,
    // so a field that is not restored fails its check below.
    write("last_config.json", R"({
        "template_path": ["model/1k.png", "model/2k.png"],
        "screen_region": [{"x": "1", "y": "2", "width": "3", "height": "4"},
                          {"x": "5", "y": "6", "width": "7", "height": "8"}],
        "threshold": "0.77", "use_w_key": false, "w_key": "arrow.up", "w_key_display": "上箭头键",
        "selected_resolution": "2k", "show_match_notification": false, "show_preview": true,
        "show_region_preview": true
    })");
    ScreenMatcherGUI& gui = start();
    EXPECT_EQ(gui.threshold().text(), QStringLiteral("0.77"));
    EXPECT_FALSE(gui.widgets().use_w_key_check->isChecked());
    EXPECT_EQ(gui.widgets().w_key_display_label->text(), QStringLiteral("上箭头键"));
    EXPECT_TRUE(gui.widgets().resolution_2k->isChecked());
    EXPECT_FALSE(gui.widgets().show_match_notification_check->isChecked());
    EXPECT_TRUE(gui.widgets().show_preview_check->isChecked());
    // A restored tick shows the border, around the restored region.
    EXPECT_TRUE(gui.widgets().show_region_preview_check->isChecked());
    ASSERT_TRUE(gui.region_tools().border_shown());
    // 2K uses entry 1 of both arrays: the second template path here, and below it a region x of 5,
    // not 1.
    EXPECT_EQ(gui.template_path(), QStringLiteral("model/2k.png"));
    ASSERT_TRUE(gui.current_template());
    EXPECT_EQ(gui.current_template()->size(), cv::Size(12, 10));
    EXPECT_EQ(gui.widgets().template_size_label->text(), QStringLiteral("模板尺寸: 12x10"));
    EXPECT_EQ(gui.region_text(0).text(), QStringLiteral("5"));
    EXPECT_EQ(gui.widgets().status_label->text(), QStringLiteral("已加载2k检测区域设置"));

    // 4K with two entries: region entry 0; the array has no 4K path, so the
    // default one applies, and its absence leaves no template and is said.
    gui.widgets().resolution_4k->click();
    EXPECT_EQ(gui.region_text(0).text(), QStringLiteral("1"));
    EXPECT_EQ(gui.template_path(), QStringLiteral("model/4k.png"));
    EXPECT_FALSE(gui.current_template());
    EXPECT_TRUE(gui.widgets().status_label->text().startsWith(
        QStringLiteral("未找到4k模板: model/4k.png\n")));
    // This wait also makes sure that the file read by the next two checks is the one written after
    // the switch.
    EXPECT_TRUE(saved_with("selected_resolution", "4k"));
    // Selecting 4K must not add a third region to a file that has two.
    EXPECT_EQ(config()["screen_region"].size(), 2u);
    EXPECT_EQ(config()["show_match_notification"], false);

    // A file that does not decode: no template either, and said so.
    write("model/4k.png", "not an image");
    // 4K is already selected; a click on it must still read the file again, now that there is one.
    gui.widgets().resolution_4k->click();
    EXPECT_FALSE(gui.current_template());
    EXPECT_TRUE(gui.widgets().status_label->text().startsWith(
        QStringLiteral("无法读取4k模板: model/4k.png，模板不是彩色的PNG、JPEG或BMP图片\n")));
    // The label gives the file name only, the status the whole path; both give the reason.
    EXPECT_TRUE(gui.widgets().template_label->text().startsWith(
        QStringLiteral("模板无法使用: 4k.png（模板不是彩色的PNG、JPEG或BMP图片）")));
}

// The run reads the window's one settings record, published whole: every key
// the file holds (also those the window does not show), each change as it is
// made, and the threshold as the entry holds it.
TEST_F(ScreenMatcherGuiTest, TheRunReadsTheWindowsRecordWholeWithEachChange) {
    write("last_config.json", R"({
        "template_path": ["model/1k.png", "model/2k.png"],
        "threshold": "0.77", "key_interval": "0.5",
        "screen_region": [{"x": "1", "y": "2", "width": "3", "height": "4"},
                          {"x": "5", "y": "6", "width": "70", "height": "80"}],
        "use_multithread": false, "thread_count": "3", "match_method": "cv2.TM_CCOEFF_NORMED",
        "auto_update_region": true, "show_preview": true,
        "d_key": "arrow.up", "d_key_display": "上箭头键", "use_d_key": false,
        "selected_resolution": "2k", "show_region_preview": false,
        "show_match_notification": false
    })");
    ScreenMatcherGUI& gui = start();
    // A reference to the live engine state. Each call of settings() on it fetches the record
    // published at that moment, while a pointer taken earlier stays with its own record.
    const detection::DetectionState& engine = gui.detection().state;
    // Turns a record into the text of the settings file, so that one string comparison covers all
    // its keys, including those without a widget.
    const auto file_of = [](const settings::SettingsState& record) {
        return settings::get_current_config(record, "last_config.json").dump();
    };
    std::shared_ptr<const settings::SettingsState> published = engine.settings();
    EXPECT_EQ(file_of(*published), file_of(gui.settings_state()));
    EXPECT_EQ(published->key_interval, "0.5");
    EXPECT_EQ(published->thread_count, "3");
    EXPECT_EQ(published->match_method, "cv2.TM_CCOEFF_NORMED");
    EXPECT_FALSE(published->use_multithread);
    EXPECT_TRUE(published->auto_update_region);
    EXPECT_EQ(published->selected_resolution, "2k");
    EXPECT_EQ(published->region.width, "70");
    // Slot 1 is the one that the file calls d_key.
    EXPECT_EQ(published->key_slots[1].key, "arrow.up");
    EXPECT_FALSE(published->key_slots[1].enabled);
    EXPECT_FALSE(published->show_match_notification);

    // A text that is no threshold reaches the run as typed (its start check
    // refuses it, a running one keeps 0.77); the file keeps the valid one.
    gui.threshold().set_text(QStringLiteral("0.0x"));
    EXPECT_EQ(engine.settings()->threshold, "0.0x");
    EXPECT_DOUBLE_EQ(engine.usable_threshold(), 0.77);
    EXPECT_EQ(gui.settings_state().threshold, "0.77");

    // Each change is in the next record the run reads, without a start.
    gui.widgets().show_preview_check->setChecked(false);
    // Checked with no wait in between: a change is published while the widget handles it and does
    // not depend on the delayed save.
    EXPECT_FALSE(engine.settings()->show_preview);
    gui.region_text(0).set_text(QStringLiteral("9"));
    EXPECT_EQ(engine.settings()->region.x, "9");
    // Calls the handler directly with a key and its display text, leaving the selection dialog
    // out. Both must arrive in the same record.
    gui.on_action_key_selected(2, QStringLiteral("alpha.q"), QStringLiteral("字母 q"));
    EXPECT_EQ(engine.settings()->key_slots[2].key, "alpha.q");
    EXPECT_EQ(engine.settings()->key_slots[2].display, "字母 q");
    // A reader keeps the record it took: nothing changes under it.
    EXPECT_EQ(published->region.x, "5");
    EXPECT_TRUE(published->show_preview);
    // The two records differ in one field on purpose: the run has the typed "0.0x", while the
    // window's state for the file keeps 0.77. The expected record is therefore a copy of the
    // window's state with only the threshold replaced.
    EXPECT_EQ(file_of(*engine.settings()), [&] {
        settings::SettingsState expected = gui.settings_state();
        expected.threshold = "0.0x";
        return file_of(expected);
    }());
}

TEST_F(ScreenMatcherGuiTest, UnparsableSettingsAreKeptBeforeTheFirstSave) {
    const std::string broken = "{\"threshold\": \"0.8\", oops";
    write("last_config.json", broken);
    ScreenMatcherGUI& gui = start();
    // A valid edit sets off the first save, which would otherwise overwrite the only copy of the
    // player's unreadable file.
    gui.threshold().set_text(QStringLiteral("0.75"));
    ASSERT_TRUE(saved_with("threshold", "0.75"));
    // Read in binary, as the file was written, so that the comparison is byte for byte.
    std::ifstream kept("last_config.json.bad", std::ios::binary);
    ASSERT_TRUE(kept);
    std::stringstream content;
    content << kept.rdbuf();
    EXPECT_EQ(content.str(), broken);
    // Said below what the start found, which stays in view.
    const QStringList status = gui.widgets().status_label->text().split(QLatin1Char('\n'));
    EXPECT_TRUE(
        status.back().startsWith(QStringLiteral("配置文件无法解析，已备份为 last_config.json.bad")))
        << status.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(status.front().startsWith(QStringLiteral("配置文件无法读取（不是有效的 JSON）")))
        << status.join(QLatin1Char('|')).toStdString();

    // Later saves write over a sound file and keep nothing more.
    gui.threshold().set_text(QStringLiteral("0.7"));
    ASSERT_TRUE(saved_with("threshold", "0.7"));
    int kept_files = 0;
    for (const auto& entry : fs::directory_iterator(".")) {
        // rfind with position 0 tests for a prefix, so a second copy under a longer name, with a
        // number after it for example, would be counted too.
        kept_files += entry.path().filename().string().rfind("last_config.json.bad", 0) == 0;
    }
    EXPECT_EQ(kept_files, 1);
}

TEST_F(ScreenMatcherGuiTest, ABadFieldCostsThatFieldOnlyAndTheFileIsKept) {
    // The only bad field is use_multithread, a string where a boolean belongs. The rest is valid,
    // and most of it differs from what a first start shows.
    const std::string player_file = R"({
    "threshold": "0.66",
    "use_multithread": "true",
    "d_key": "alpha.f",
    "d_key_display": "字母 f",
    "use_d_key": true,
    "show_region_preview": true,
    "selected_resolution": "1k",
    "screen_region": [{"x": "11", "y": "22", "width": "333", "height": "44"}]
})";
    write("last_config.json", player_file);
    ScreenMatcherGUI& gui = start();
    EXPECT_EQ(gui.threshold().text(), QStringLiteral("0.66"));
    EXPECT_TRUE(gui.widgets().show_region_preview_check->isChecked());
    EXPECT_EQ(gui.key_slots()[1].key, "alpha.f");
    EXPECT_TRUE(gui.key_slots()[1].enabled);
    // Index 2 is the width; index 0, used in other tests, is x.
    EXPECT_EQ(gui.region_text(2).text(), QStringLiteral("333"));
    EXPECT_TRUE(gui.widgets().status_label->text().contains(QStringLiteral("use_multithread")))
        << gui.widgets().status_label->text().toStdString();

    // The close writes the player's values, after keeping the file whole.
    gui.save_last_config();
    std::ifstream kept("last_config.json.bad", std::ios::binary);
    ASSERT_TRUE(kept);
    std::stringstream content;
    content << kept.rdbuf();
    EXPECT_EQ(content.str(), player_file);
    const nlohmann::json saved = config();
    // The save must carry the restored values. Had the bad field thrown the whole file away,
    // defaults such as 0.90 and 1920 would be written here.
    EXPECT_EQ(saved["threshold"], "0.66");
    EXPECT_EQ(saved["d_key"], "alpha.f");
    EXPECT_EQ(saved["use_d_key"], true);
    EXPECT_EQ(saved["screen_region"][0]["width"], "333");
    EXPECT_TRUE(
        gui.widgets().status_label->text().contains(QStringLiteral("last_config.json.bad")));

    // Only once: the next save replaces a sound file.
    gui.save_last_config();
    int kept_files = 0;
    for (const auto& entry : fs::directory_iterator(".")) {
        kept_files += entry.path().filename().string().rfind("last_config.json.bad", 0) == 0;
    }
    EXPECT_EQ(kept_files, 1);
}

TEST_F(ScreenMatcherGuiTest, TheResolutionTemplateLoadsAfterAnEmptyOrBrokenFile) {
    ASSERT_TRUE(cv::imwrite("model/1k.png", cv::Mat(12, 20, CV_8UC3, cv::Scalar(0, 0, 255))));
    // Three ways to be unreadable: no content, JSON that breaks off, and valid JSON that is an
    // array instead of an object.
    for (const char* file : {"", "{\"threshold\": ", "[1, 2]"}) {
        SCOPED_TRACE(file);
        write("last_config.json", file);
        ScreenMatcherGUI& gui = start();
        ASSERT_TRUE(gui.current_template());
        // The width of the picture written above, which shows that the default path for 1K was
        // loaded although the settings gave none.
        EXPECT_EQ(gui.current_template()->cols, 20);
        EXPECT_TRUE(gui.widgets().status_label->text().contains(QStringLiteral("配置文件无法读取")))
            << gui.widgets().status_label->text().toStdString();
        // start() replaces root_ before gui_, which would destroy the old window while the old
        // gui_ still points to it. So the pair is released here first, gui_ ahead of the root it
        // was given.
        gui_.reset();
        root_.reset();
    }
}

TEST_F(ScreenMatcherGuiTest, FailedSavesStayInTheStatusUntilOneSucceeds) {
    // A folder where the settings file should be: every save fails.
    fs::create_directory("last_config.json");
    ScreenMatcherGUI& gui = start();
    gui.save_last_config();
    const QString failed = gui.widgets().status_label->text();
    EXPECT_TRUE(failed.contains(QStringLiteral("保存配置失败")) &&
                failed.contains(QStringLiteral("last_config.json")))
        << failed.toStdString();
    // A later message must not push the failure out of sight: both share the label until a save
    // succeeds.
    gui.set_status(QStringLiteral("其他状态"));
    EXPECT_TRUE(gui.widgets().status_label->text().contains(QStringLiteral("保存配置失败")));

    // Removes the directory, which works only while it is empty, so the failed save must not have
    // left anything inside.
    fs::remove("last_config.json");
    gui.save_last_config();
    EXPECT_FALSE(gui.widgets().status_label->text().contains(QStringLiteral("保存配置失败")));
    EXPECT_TRUE(has_config());
}

TEST_F(ScreenMatcherGuiTest, LeftoversOfKilledWritesGoAtStartAndNothingElse) {
    struct Case {
        const char* name;
        const char* content;
        bool stays;
    };
    // What goes is narrow: a known file name followed by .tmp- and digits, a .part file of a
    // template, or a backup with no content. A suffix that is not a number, an unknown base name
    // or a backup holding even a few bytes is enough to stay.
    const Case cases[] = {
        {"last_config.json.tmp-1", "{", false},
        {"last_config.json.tmp-4242424242", "{", false},
        {"meterlock_preferences.json.tmp-77", "{", false},
        {"model/1k.png.tmp-123", "png", false},
        {"model/1k_extra_2.png.tmp-9", "png", false},
        {"model/2k.png.part", "png", false},
        {"model/1k.png.bak", "", false},  // a backup cut off before its first byte
        {"model/4k.png.20261218-101010.bak", "", false},
        // Anything that may be the player's: stays.
        {"model/2k.png.bak", "an older template", true},
        {"model/1k.png", "the template", true},
        {"model/1k_extra_3.png", "an extra template", true},
        {"last_config.json.tmp-x", "{", true},
        {"other.json.tmp-1", "{", true},
        {"last_config.json.bad", "{", true},
    };
    for (const Case& c : cases) write(c.name, c.content);
    // Building the window does the clearing, so the files can be checked straight after this call.
    start();
    for (const Case& c : cases) {
        EXPECT_EQ(fs::exists(c.name), c.stays) << c.name;
    }
}

TEST_F(ScreenMatcherGuiTest, BackKeyChoiceIsStoredAndSavedAtOnce) {
    ScreenMatcherGUI& gui = start();
    // Queued before the click because the click does not return while the dialog is open. The
    // dialog's own event loop then runs this function, which plays the player's part.
    QTimer::singleShot(0, [] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(top);
            // Other top-level widgets, such as the control window itself, are in the list too and
            // are passed over.
            if (!dialog || !dialog->isVisible()) continue;
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("选择背身键"));
            auto* tabs = dialog->findChild<QTabWidget*>();
            tabs->setCurrentIndex(1);
            for (auto* button : tabs->widget(1)->findChildren<QPushButton*>()) {
                // Clicking the key is the only action taken in the dialog, so it must both make
                // the choice and close the dialog; otherwise the click that opened it would not
                // return.
                if (button->text() == QStringLiteral("字母 d")) button->click();
            }
        }
    });
    gui.widgets().select_w_key_btn->click();
    EXPECT_EQ(gui.widgets().w_key_display_label->text(), QStringLiteral("字母 d"));
    EXPECT_EQ(gui.widgets().status_label->text(), QStringLiteral("已选择背身键: 字母 d"));
    // No wait here, unlike after a threshold edit: the choice is written before the click returns.
    ASSERT_TRUE(has_config());
    // The file keeps the internal key name apart from the text shown to the player, "字母 d".
    EXPECT_EQ(config()["w_key"], "alpha.d");
    EXPECT_EQ(config()["use_w_key"], true);
}

}  // namespace
}  // namespace app
