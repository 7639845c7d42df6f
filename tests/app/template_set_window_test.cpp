// The template set in the control window: templates added through the capture
// save's "添加", renamed and removed in the template row, kept in the
// preferences file across a restart, and never in last_config.json.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>

#include <gtest/gtest.h>

#include "app/detection_components.h"
#include "app/score_plot_widget.h"
#include "app/screen_matcher_gui.h"
#include "app/template_capture.h"
#include "app/template_capture_window.h"
#include "app/threshold_debug_window.h"
#include "app/threshold_steps.h"
#include "control_window_fixture.h"
#include "support/fake_platform/fake_input.h"
#include "support/fake_platform/fake_key_hook.h"
#include "support/fake_platform/fake_screen.h"
#include "support/fake_platform/fake_system.h"
#include "support/recording_dialogs.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// Long enough for the saves that region and threshold changes schedule.
constexpr int PAST_SCHEDULED_SAVES_MS = 1300;

std::string file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

nlohmann::json preferences() {
    return nlohmann::json::parse(file_bytes("meterlock_preferences.json"));
}

class TemplateSetWindowTest : public ControlWindowFixture {
  protected:
    void SetUp() override {
        enter_scratch_folder("meterlock_set_", ModelFolder::Create);
        // The first template: a 16x12 patch with some texture.
        cv::Mat first(12, 16, CV_8UC3, cv::Scalar(40, 90, 200));
        first(cv::Rect(0, 0, 8, 6)).setTo(cv::Scalar(250, 250, 250));
        cv::imwrite("model/1k.png", first);
        start_window();
        gui_->update_region(0, 0, 64, 48);  // a capture needs a chosen region
    }

    // Arms, freezes, crops and saves with the given choice ("添加" when a
    // name is given, else "替换").
    void capture_and_save(const std::optional<QString>& add_as) {
        TemplateCapture& capture = gui_->template_capture();
        gui_->widgets().capture_template_btn->click();
        ASSERT_TRUE(capture.armed());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return capture.arm().ring() && capture.arm().ring()->size() > 0; }, 5000));
        gui_->widgets().capture_template_btn->click();  // freeze
        ASSERT_TRUE(QTest::qWaitFor([&] { return capture.window() != nullptr; }, 5000));
        TemplateCaptureWindow* window = capture.window();
        window->set_crop(QRect(10, 5, 20, 14));
        if (add_as) {
            window->findChild<QRadioButton*>(QStringLiteral("save_add_radio"))->click();
            window->findChild<QLineEdit*>(QStringLiteral("save_name_edit"))->setText(*add_as);
        }
        window->findChild<QPushButton*>(QStringLiteral("save_template_btn"))->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return capture.window() == nullptr; }, 5000));
    }

    // Names of the set published to the detection threads, in order.
    std::vector<std::string> published_names() {
        std::vector<std::string> names;
        if (const auto set = gui_->detection().state.template_set()) {
            for (const detection::NamedTemplate& t : *set) names.push_back(t.name);
        }
        return names;
    }

    template <typename Widget>
    Widget* row_child(const QString& name) {
        return gui_->widgets().further_templates_box->findChild<Widget*>(name);
    }
};

TEST_F(TemplateSetWindowTest, AddRenameRemoveThroughTheCaptureSaveAndTheRow) {
    const ControlLayout& w = gui_->widgets();
    gui_->update_region(0, 0, 64, 48);
    QTest::qWait(PAST_SCHEDULED_SAVES_MS);
    gui_->save_last_config();
    const std::string config_without_set = file_bytes("last_config.json");
    ASSERT_FALSE(config_without_set.empty());
    EXPECT_FALSE(w.further_templates_box->isVisibleTo(root_.get()));
    EXPECT_FALSE(w.first_template_name_label->isVisibleTo(root_.get()));

    screen_.set_fill({0, 0, 200, 255});
    capture_and_save(QStringLiteral("罚球"));
    // Written through the template owner beside the first, which stays.
    const cv::Mat added = cv::imread("model/1k_extra_1.png");
    ASSERT_FALSE(added.empty());
    EXPECT_EQ(added.size(), cv::Size(20, 14));
    EXPECT_EQ(gui_->current_template()->size(), cv::Size(16, 12));
    EXPECT_EQ(preferences()["template_sets"]["1k"]["further"],
              nlohmann::json::parse(R"([{"name": "罚球", "path": "model/1k_extra_1.png",
                                          "threshold": "0.90"}])"));
    EXPECT_TRUE(w.status_label->text().contains(QStringLiteral("已添加1k模板“罚球”")));
    // The row shows both: the first with its name now, the added one below.
    EXPECT_TRUE(w.first_template_name_label->isVisibleTo(root_.get()));
    EXPECT_EQ(w.first_template_name_label->text(), QStringLiteral("模板1"));
    ASSERT_NE(row_child<QLabel>(QStringLiteral("further_name_0")), nullptr);
    EXPECT_EQ(row_child<QLabel>(QStringLiteral("further_name_0"))->text(), QStringLiteral("罚球"));
    EXPECT_EQ(row_child<QLabel>(QStringLiteral("further_size_0"))->text(),
              QStringLiteral("模板尺寸: 20x14"));
    EXPECT_EQ(published_names(), (std::vector<std::string>{"模板1", "罚球"}));

    // Renames: the first, then the added one; a cancelled dialog changes nothing.
    dialogs_->text_answers = {QStringLiteral("扣篮")};
    w.rename_first_template_btn->click();
    row_child<QPushButton>(QStringLiteral("rename_further_0"))->click();  // cancelled
    EXPECT_EQ(w.first_template_name_label->text(), QStringLiteral("扣篮"));
    EXPECT_EQ(preferences()["template_sets"]["1k"]["first_name"], "扣篮");
    EXPECT_EQ(published_names(), (std::vector<std::string>{"扣篮", "罚球"}));

    // The set is in the preferences only: last_config.json is the same bytes.
    gui_->save_last_config();
    EXPECT_EQ(file_bytes("last_config.json"), config_without_set);

    // A restart finds the set again.
    start_window();
    EXPECT_EQ(gui_->widgets().first_template_name_label->text(), QStringLiteral("扣篮"));
    ASSERT_NE(row_child<QLabel>(QStringLiteral("further_name_0")), nullptr);
    EXPECT_EQ(row_child<QLabel>(QStringLiteral("further_name_0"))->text(), QStringLiteral("罚球"));
    EXPECT_EQ(published_names(), (std::vector<std::string>{"扣篮", "罚球"}));

    // Remove asks first; "否" keeps it, "是" drops it from the set, not from disk.
    dialogs_->answers = {false};
    row_child<QPushButton>(QStringLiteral("remove_further_0"))->click();
    EXPECT_EQ(published_names().size(), 2U);
    dialogs_->answers = {true};
    row_child<QPushButton>(QStringLiteral("remove_further_0"))->click();
    EXPECT_EQ(dialogs_->messages.back().kind, test_support::MessageKind::question);
    EXPECT_TRUE(dialogs_->messages.back().text.contains(QStringLiteral("model/1k_extra_1.png")));
    EXPECT_EQ(published_names(), (std::vector<std::string>{"扣篮"}));
    EXPECT_TRUE(fs::exists("model/1k_extra_1.png"));
    EXPECT_TRUE(preferences()["template_sets"]["1k"]["further"].empty());
    EXPECT_FALSE(gui_->widgets().further_templates_box->isVisibleTo(root_.get()));

    // "替换" still replaces the first and keeps the set's other entries alone.
    capture_and_save(std::nullopt);
    EXPECT_EQ(gui_->current_template()->size(), cv::Size(20, 14));
    EXPECT_TRUE(fs::exists("model/1k.png.bak"));
}

// Each template has its own threshold: shown in its row, chosen there for the
// entry, the presets and the tuning window, kept in the preferences (the
// first's in last_config.json), published to the run, and found again after a
// restart. A bad value falls back to the first's and is said.
TEST_F(TemplateSetWindowTest, EachTemplateHasItsOwnThresholdChosenInTheRow) {
    cv::imwrite("model/free_throw.png", cv::Mat(14, 20, CV_8UC3, cv::Scalar(0, 200, 0)));
    std::ofstream("meterlock_preferences.json") << R"({"template_sets": {"1k": {
        "first_name": "扣篮", "further": [
            {"name": "罚球", "path": "model/free_throw.png", "threshold": "0.80"}]}}})";
    gui_->update_resolution();
    QTest::qWait(PAST_SCHEDULED_SAVES_MS);
    gui_->save_last_config();
    const std::string config_before = file_bytes("last_config.json");
    const ControlLayout& w = gui_->widgets();
    const auto free_throw_button = [this] {
        return row_child<QPushButton>(QStringLiteral("further_threshold_0"));
    };
    const auto published_thresholds = [this] {
        std::vector<std::optional<double>> thresholds;
        for (const detection::NamedTemplate& t : *gui_->detection().state.template_set()) {
            thresholds.push_back(t.threshold);
        }
        return thresholds;
    };
    ASSERT_NE(free_throw_button(), nullptr);
    EXPECT_EQ(w.first_template_threshold_btn->text(), QStringLiteral("阈值 0.90"));
    EXPECT_EQ(free_throw_button()->text(), QStringLiteral("阈值 0.80"));
    EXPECT_TRUE(w.first_template_threshold_btn->isChecked());  // the first by default
    EXPECT_EQ(published_thresholds(), (std::vector<std::optional<double>>{std::nullopt, 0.80}));

    // Chosen in the row: the entry, its label and the presets act on it.
    free_throw_button()->click();
    EXPECT_TRUE(free_throw_button()->isChecked());
    EXPECT_FALSE(w.first_template_threshold_btn->isChecked());
    EXPECT_EQ(w.threshold_entry_label->text(), QStringLiteral("当前阈值（罚球）:"));
    EXPECT_EQ(w.threshold_entry->text(), QStringLiteral("0.80"));
    // The plot shows that template's scores against its line.
    EXPECT_EQ(w.score_plot->model().followed_template(), std::optional<std::size_t>(1));
    EXPECT_DOUBLE_EQ(w.score_plot->model().threshold(), 0.80);
    w.threshold_entry->clear();
    QTest::keyClicks(w.threshold_entry, QStringLiteral("0.75"));
    EXPECT_EQ(preferences()["template_sets"]["1k"]["further"][0]["threshold"], "0.75");
    EXPECT_EQ(free_throw_button()->text(), QStringLiteral("阈值 0.75"));
    EXPECT_EQ(published_thresholds(), (std::vector<std::optional<double>>{std::nullopt, 0.75}));
    w.match_preset_btn->click();
    EXPECT_EQ(preferences()["template_sets"]["1k"]["further"][0]["threshold"], "0.85");
    EXPECT_TRUE(w.match_preset_btn->isChecked());
    EXPECT_EQ(gui_->threshold().text(), QStringLiteral("0.90"));  // the first's is untouched
    QTest::qWait(PAST_SCHEDULED_SAVES_MS);
    gui_->save_last_config();
    EXPECT_EQ(file_bytes("last_config.json"), config_before);

    // The tuning window steps the chosen template's threshold.
    gui_->open_threshold_debug();
    ThresholdDebugWindow* tuning = root_->findChild<ThresholdDebugWindow*>();
    if (!tuning) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<ThresholdDebugWindow*>(top)) tuning = found;
        }
    }
    ASSERT_NE(tuning, nullptr);
    EXPECT_TRUE(tuning->label_text().contains(QStringLiteral("罚球")))
        << tuning->label_text().toStdString();
    tuning->adjust_threshold(-THRESHOLD_STEP);
    EXPECT_EQ(preferences()["template_sets"]["1k"]["further"][0]["threshold"], "0.84");
    // Back to the first: the window follows.
    w.first_template_threshold_btn->click();
    EXPECT_EQ(w.threshold_entry->text(), QStringLiteral("0.90"));
    tuning->adjust_threshold(THRESHOLD_STEP);
    EXPECT_EQ(gui_->threshold().text(), QStringLiteral("0.91"));
    EXPECT_EQ(preferences()["template_sets"]["1k"]["further"][0]["threshold"], "0.84");
    tuning->close();

    // A restart finds both.
    gui_->save_last_config();
    start_window();
    EXPECT_EQ(gui_->widgets().first_template_threshold_btn->text(), QStringLiteral("阈值 0.91"));
    EXPECT_EQ(free_throw_button()->text(), QStringLiteral("阈值 0.84"));

    // A bad value: the first's, said in the status and by the start check.
    std::ofstream("meterlock_preferences.json") << R"({"template_sets": {"1k": {
        "first_name": "扣篮", "further": [
            {"name": "罚球", "path": "model/free_throw.png", "threshold": "2"}]}}})";
    gui_->update_resolution();
    EXPECT_TRUE(gui_->widgets().status_label->text().contains(
        QStringLiteral("模板“罚球”没有可用的阈值，暂用“扣篮”的阈值")))
        << gui_->widgets().status_label->text().toStdString();
    EXPECT_EQ(free_throw_button()->text(), QStringLiteral("阈值 0.91"));
    // Choosing it shows the stand-in and writes nothing.
    free_throw_button()->click();
    EXPECT_EQ(gui_->widgets().threshold_entry->text(), QStringLiteral("0.91"));
    EXPECT_EQ(preferences()["template_sets"]["1k"]["further"][0]["threshold"], "2");
    EXPECT_EQ(published_thresholds(),
              (std::vector<std::optional<double>>{std::nullopt, std::nullopt}));
}

// A file of the set that is gone or damaged is said in the status and skipped;
// the others still run.
TEST_F(TemplateSetWindowTest, MissingOrUnreadableFilesAreReportedAndSkipped) {
    cv::imwrite("model/free_throw.png", cv::Mat(14, 20, CV_8UC3, cv::Scalar(0, 200, 0)));
    std::ofstream("model/broken.png") << "not a picture";
    std::ofstream("meterlock_preferences.json") << R"({
        "capture_hotkey": "f9",
        "template_sets": {"1k": {"first_name": "扣篮", "further": [
            {"name": "上篮", "path": "model/gone.png"},
            {"name": "罚球", "path": "model/free_throw.png"},
            {"name": "坏的", "path": "model/broken.png"}]}}})";
    gui_->update_resolution();
    const QString status = gui_->widgets().status_label->text();
    EXPECT_TRUE(status.contains(QStringLiteral("模板“上篮”未找到，已跳过: model/gone.png")))
        << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("无法读取模板“坏的”，已跳过: model/broken.png")))
        << status.toStdString();
    EXPECT_EQ(published_names(), (std::vector<std::string>{"扣篮", "罚球"}));
    EXPECT_EQ(row_child<QLabel>(QStringLiteral("further_size_0"))->text(),
              QStringLiteral("未加载，已跳过"));

    // Changing the set keeps the file's other keys.
    dialogs_->text_answers = {QStringLiteral("三分")};
    row_child<QPushButton>(QStringLiteral("rename_further_1"))->click();
    EXPECT_EQ(preferences()["capture_hotkey"], "f9");
    EXPECT_EQ(preferences()["template_sets"]["1k"]["further"][1]["name"], "三分");
    EXPECT_EQ(published_names(), (std::vector<std::string>{"扣篮", "三分"}));
}

// Making the missing 4K template from the 1K one makes the set's other
// templates as well, under their names.
TEST_F(TemplateSetWindowTest, GeneratingFrom1kCoversTheWholeSet) {
    cv::imwrite("model/1k_extra_1.png", cv::Mat(14, 20, CV_8UC3, cv::Scalar(0, 200, 0)));
    std::ofstream("meterlock_preferences.json") << R"({"template_sets": {"1k": {
        "first_name": "扣篮", "further": [{"name": "罚球", "path": "model/1k_extra_1.png"}]}}})";
    dialogs_->answers = {true};
    gui_->widgets().resolution_4k->click();
    EXPECT_EQ(gui_->current_template()->size(), cv::Size(32, 24));
    const cv::Mat scaled = cv::imread("model/4k_extra_1.png");
    ASSERT_FALSE(scaled.empty());
    EXPECT_EQ(scaled.size(), cv::Size(40, 28));
    EXPECT_EQ(published_names(), (std::vector<std::string>{"扣篮", "罚球"}));
    EXPECT_TRUE(gui_->widgets().status_label->text().contains(QStringLiteral("另生成1个模板")))
        << gui_->widgets().status_label->text().toStdString();
}

}  // namespace
}  // namespace app
