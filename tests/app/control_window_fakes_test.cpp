// The control window with a scripted screen, fake keyboard and recorded dialogs:
// its region tools and closing during a run.
#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>

#include <gtest/gtest.h>

#include "app/detection_components.h"
#include "app/score_plot_widget.h"
#include "app/screen_matcher_gui.h"
#include "app/template_capture.h"
#include "app/template_capture_window.h"
#include "common/text_format.h"
#include "control_window_fixture.h"
#include "keys/key_actions.h"
#include "region/qt/region_border.h"
#include "region/qt/region_tools.h"
#include "support/fake_platform/fake_input.h"
#include "support/fake_platform/fake_key_hook.h"
#include "support/fake_platform/fake_screen.h"
#include "support/fake_platform/fake_system.h"
#include "support/recording_dialogs.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using test_support::MessageKind;

constexpr int PAST_BORDER_REFRESH_MS = 300;
constexpr int PAST_PREVIEW_DELAY_MS = 700;

class ControlWindowFakesTest : public ControlWindowFixture {
  protected:
    void SetUp() override {
        processors_ = 12;
        cpu_description_ = "  Fake   Core\t CPU  ";
        enter_scratch_folder("meterlock_region_", ModelFolder::None);
        start_window();
    }

    void set_region(const char* x, const char* y, const char* width, const char* height) {
        const char* values[] = {x, y, width, height};
        for (std::size_t i = 0; i < 4; ++i)
            gui_->region_text(i).set_text(QString::fromUtf8(values[i]));
    }
    void tick_border_box() {
        QCheckBox* box = gui_->widgets().show_region_preview_check;
        box->click();
    }
    std::vector<test_support::RecordedMessage>& messages() { return dialogs_->messages; }
};

TEST_F(ControlWindowFakesTest, ProcessorLineFoldsBlanks) {
    EXPECT_EQ(gui_->widgets().cpu_info_label->text(),
              QStringLiteral("💻 CPU: Fake Core CPU | 核心数: 12个"));
}

TEST_F(ControlWindowFakesTest, BorderFollowsTheRegionWhileTheBoxIsTicked) {
    set_region("100", "200", "300", "150");
    tick_border_box();
    region::RegionBorderWindow* border = gui_->region_tools().border();
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(border->region(), region::DesktopRect({100, 200, 300, 150}));
    // The window lies around the region, shaped so that no pixel of the region
    // itself belongs to it: the line runs just outside.
    const QRect region(100, 200, 300, 150);
    const QRect outer = border->geometry();
    EXPECT_TRUE(outer.contains(region.adjusted(-3, -3, 3, 3)));
    const QRegion shape = border->mask().translated(outer.topLeft());
    EXPECT_TRUE(shape.intersected(region).isEmpty());
    for (const QPoint p : {QPoint(99, 275), QPoint(97, 275), QPoint(400, 275), QPoint(250, 199),
                           QPoint(250, 350), QPoint(250, 352)}) {
        EXPECT_TRUE(shape.contains(p)) << p.x() << "," << p.y();
    }
    EXPECT_FALSE(shape.contains(QPoint(96, 275)));

    set_region("10", "20", "400", "300");
    QTest::qWait(PAST_BORDER_REFRESH_MS);
    ASSERT_NE(gui_->region_tools().border(), nullptr);
    EXPECT_EQ(gui_->region_tools().border()->region(), region::DesktopRect({10, 20, 400, 300}));

    // A close request from the window system unticks the box.
    gui_->on_preview_close();
    EXPECT_FALSE(gui_->widgets().show_region_preview_check->isChecked());
    EXPECT_FALSE(gui_->region_tools().border_shown());
    EXPECT_TRUE(messages().empty());
}

TEST_F(ControlWindowFakesTest, InvalidRegionRefusesTheBorderAndUnticksTheBox) {
    set_region("100", "abc", "300", "150");
    tick_border_box();
    EXPECT_FALSE(gui_->region_tools().border_shown());
    EXPECT_FALSE(gui_->widgets().show_region_preview_check->isChecked());
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].title, QStringLiteral("错误"));
    EXPECT_EQ(messages()[0].text, QStringLiteral("请输入有效的区域数值"));
}

TEST_F(ControlWindowFakesTest, SelectionStoresSavesAndPreviews) {
    gui_->update_region(-300, 40, 120, 60);
    EXPECT_EQ(gui_->region_text(0).text(), QStringLiteral("-300"));
    EXPECT_EQ(gui_->region_text(3).text(), QStringLiteral("60"));
    {
        std::ifstream in("last_config.json");
        const auto saved = nlohmann::json::parse(in);
        EXPECT_EQ(saved["screen_region"][0]["x"], "-300");
    }
    EXPECT_TRUE(messages().empty());
    QTest::qWait(PAST_PREVIEW_DELAY_MS);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].kind, MessageKind::information);
    EXPECT_EQ(messages()[0].title, QStringLiteral("区域预览"));
    EXPECT_TRUE(
        messages()[0].text.startsWith(QStringLiteral("区域预览已显示\n屏幕坐标: X=-300 Y=40")));
    ASSERT_FALSE(screen_.requests().empty());
    EXPECT_EQ(screen_.requests().back(), (platform::fake::GrabRequest{-300, 40, 120, 60}));
}

TEST_F(ControlWindowFakesTest, PreviewAndRunTimeCheckReportBadRegions) {
    struct Case {
        const char* width;
        const char* title;
        const char* text_start;
        bool preview;  // via preview_region, else apply_region
    };
    const Case cases[] = {
        {"abc", "错误", "请输入有效的区域数值", true},
        {"abc", "输入错误", "宽 不是整数", false},
        {"0", "输入错误", "宽度和高度必须大于0", false},
    };
    for (const Case& c : cases) {
        messages().clear();
        set_region("0", "0", c.width, "100");
        if (c.preview) {
            gui_->preview_region();
        } else {
            EXPECT_FALSE(gui_->apply_region());
        }
        ASSERT_EQ(messages().size(), 1u) << c.width;
        EXPECT_EQ(messages()[0].title, QString::fromUtf8(c.title));
        EXPECT_TRUE(messages()[0].text.startsWith(QString::fromUtf8(c.text_start)))
            << messages()[0].text.toStdString();
    }
    screen_.push_failure("rectangle outside the screen");
    set_region("0", "0", "50", "50");
    messages().clear();
    gui_->preview_region();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_TRUE(messages()[0].text.startsWith(QStringLiteral("预览区域时发生错误: ")));
}

TEST_F(ControlWindowFakesTest, ClosingDuringARunStopsAndJoinsItThenSaves) {
    gui_->update_region(0, 0, 64, 48);  // the fake screen fills any grab
    ASSERT_TRUE(fs::exists("last_config.json"));
    // The saved file holds the default template paths: switching to 1K takes
    // "model/1k.png" (a start without its image would be refused).
    fs::create_directories("model");
    ASSERT_TRUE(cv::imwrite("model/1k.png", cv::Mat(8, 8, CV_8UC3, cv::Scalar(10, 200, 30))));
    gui_->update_resolution();
    ASSERT_TRUE(gui_->current_template());
    ASSERT_EQ(gui_->template_path(), QStringLiteral("model/1k.png"));
    gui_->widgets().start_btn->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gui_->is_running(); }, 5000));
    EXPECT_GT(gui_->detection().run_control.live_thread_count(), 0);
    fs::remove("last_config.json");

    root_->close();  // the window's close request
    EXPECT_FALSE(gui_->is_running());
    EXPECT_EQ(gui_->detection().run_control.live_thread_count(), 0);
    EXPECT_TRUE(fs::exists("last_config.json"));
    EXPECT_FALSE(root_->isVisible());
}

// What the window shows a player without a usable template: the status, the
// template row and the refused start all name the capture as the next step,
// and the refusal leaves the status as it was. Then a template that loads: the
// guidance goes, and a run shows its frame rate and FPS 0 after it.
TEST_F(ControlWindowFakesTest, NoTemplateGuidesToTheCaptureAndARunFollowsATemplate) {
    const ControlLayout& w = gui_->widgets();
    for (QLabel* placed : {w.status_label, w.match_value_label, w.template_label,
                           w.template_size_label, w.fps_label}) {
        EXPECT_TRUE(placed->isVisibleTo(root_.get()) || placed->text().isEmpty());
    }
    const QString capture = QStringLiteral("“截取模板”");
    // `next`: the button that stands out, the region's while none was chosen.
    const auto expect_guidance = [&](const QString& first_status_line, const QString& label,
                                     QPushButton* next) {
        SCOPED_TRACE(first_status_line.toStdString());
        EXPECT_FALSE(gui_->current_template());
        const QStringList status = w.status_label->text().split(QLatin1Char('\n'));
        ASSERT_EQ(status.size(), 2);
        EXPECT_EQ(status[0], first_status_line);
        EXPECT_TRUE(status[1].contains(capture)) << status[1].toStdString();
        EXPECT_TRUE(w.status_label->isVisibleTo(root_.get()));
        EXPECT_TRUE(w.template_label->text().startsWith(label))
            << w.template_label->text().toStdString();
        EXPECT_TRUE(w.template_label->text().contains(capture));
        // The next step stands out and its tooltip lists the steps up to the save.
        for (QPushButton* button : {w.select_region_btn, w.capture_template_btn}) {
            EXPECT_EQ(button->styleSheet().isEmpty(), button != next);
        }
        EXPECT_TRUE(next->toolTip().contains(QStringLiteral("F8")));
        EXPECT_TRUE(next->toolTip().contains(QStringLiteral("“保存模板”")));

        const QString status_before = w.status_label->text();
        messages().clear();
        w.start_btn->click();
        EXPECT_FALSE(gui_->is_running());
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].kind, MessageKind::error);
        EXPECT_EQ(messages()[0].title, QStringLiteral("输入错误"));
        EXPECT_TRUE(messages()[0].text.contains(QStringLiteral("model/1k.png")));
        EXPECT_TRUE(messages()[0].text.contains(capture));
        EXPECT_TRUE(messages()[0].text.contains(QStringLiteral("“鼠标选择区域”")));
        EXPECT_EQ(w.status_label->text(), status_before);
    };
    // No settings file: the default path applies and its absence is said.
    expect_guidance(QStringLiteral("未找到1k模板: model/1k.png"),
                    QStringLiteral("模板未加载: 1k.png"), w.select_region_btn);

    gui_->update_region(0, 0, 64, 48);  // writes the settings with the default paths
    fs::create_directories("model");
    std::ofstream("model/1k.png") << "not a picture";
    gui_->update_resolution();
    expect_guidance(
        QStringLiteral("无法读取1k模板: model/1k.png，模板不是彩色的PNG、JPEG或BMP图片"),
        QStringLiteral("模板无法使用: 1k.png（模板不是彩色的PNG、JPEG或BMP图片）"),
        w.capture_template_btn);
    EXPECT_FALSE(w.template_thumbnail->isVisibleTo(root_.get()));

    // A good template: thumbnail, name and size; a run, and FPS 0 after it.
    QImage picture(16, 12, QImage::Format_RGB888);
    picture.fill(QColor(30, 200, 10));
    ASSERT_TRUE(picture.save(QStringLiteral("model/1k.png")));
    gui_->update_resolution();
    EXPECT_EQ(w.template_label->text(), QStringLiteral("1k.png"));
    EXPECT_EQ(w.template_size_label->text(), QStringLiteral("模板尺寸: 16x12"));
    EXPECT_TRUE(w.template_thumbnail->isVisibleTo(root_.get()));
    EXPECT_FALSE(w.status_label->text().contains(QStringLiteral("截取模板")));
    EXPECT_TRUE(w.capture_template_btn->styleSheet().isEmpty());
    w.start_btn->click();
    ASSERT_TRUE(gui_->is_running());
    EXPECT_FALSE(w.failure_label->isVisibleTo(root_.get()))
        << w.failure_label->text().toStdString();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return w.fps_label->text() != QStringLiteral("FPS: 0"); }, 10000));
    w.start_btn->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.start_btn->isEnabled(); }, 10000));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return w.fps_label->text() == QStringLiteral("FPS: 0"); }, 5000));
    root_->close();
}

// Where our own key-ups pass our hooks (Windows), a run holds the hook for its
// whole length through the program's keyboard (the key guard in the path),
// and a hook that the system dropped and the facility put back is said under
// the status, not only on the console. The run's end lets the hook go.
TEST_F(ControlWindowFakesTest, ARunHoldsTheHookAndSaysWhenTheSystemDroppedIt) {
    const ControlLayout& w = gui_->widgets();
    key_hook_->set_own_events(platform::fake::FakeKeyHook::OwnEvents::PassHooks);
    use_solid_template();
    const std::size_t hooks_before = key_hook_->hook_count();

    w.start_btn->click();
    ASSERT_TRUE(gui_->is_running());
    EXPECT_EQ(key_hook_->hook_count(), hooks_before + 1);
    ASSERT_TRUE(key_hook_->simulate_reinstall()) << "the run listens for reinstalls";
    const QString notice = QString::fromUtf8(keys::HOOK_REINSTALLED_TEXT);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.failure_label->text().contains(notice); }, 5000))
        << w.failure_label->text().toStdString();
    EXPECT_TRUE(w.failure_label->isVisibleTo(root_.get()));

    w.start_btn->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.start_btn->isEnabled(); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return key_hook_->hook_count() == hooks_before; }, 5000));
    EXPECT_FALSE(key_hook_->simulate_reinstall());
    root_->close();
}

// A run on a screen that shows the template: the plot receives the results
// and the reactions, and the figures beside it count them.
TEST_F(ControlWindowFakesTest, PlotFollowsTheRunAndCountsItsReactions) {
    const ControlLayout& w = gui_->widgets();
    screen_.set_fill(TEMPLATE_FILL);
    use_solid_template();
    EXPECT_EQ(w.reaction_count_label->text(), QStringLiteral("本次反应: 0 次"));
    EXPECT_EQ(w.shot_peak_label->text(), QStringLiteral("最近一球峰值: -"));

    w.start_btn->click();
    ASSERT_TRUE(gui_->is_running());
    EXPECT_TRUE(w.score_plot->following_run());
    // Two reactions: the 0.5 s cooldown lets one through per half second.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return w.score_plot->model().reaction_count() >= 2; }, 20000));
    EXPECT_FALSE(w.score_plot->model().points().empty());
    EXPECT_EQ(w.match_value_label->text(), QStringLiteral("匹配度: 1.00"));
    EXPECT_EQ(w.shot_peak_label->text(), QStringLiteral("最近一球峰值: 1.00"));
    // The readout counts up to the last key-up, after the back key's 50 ms
    // hold; the back key's own part is in its tooltip.
    const auto release_ms = w.score_plot->model().last_release_latency_ms();
    const auto back_key_ms = w.score_plot->model().last_back_key_latency_ms();
    ASSERT_TRUE(release_ms && back_key_ms);
    EXPECT_GE(*release_ms, *back_key_ms + 50.0);
    EXPECT_EQ(w.reaction_latency_label->text(),
              QString::fromStdString("反应延迟: " + common::format_fixed(*release_ms, 0) + " ms"));
    EXPECT_TRUE(w.reaction_latency_label->toolTip().endsWith(QString::fromStdString(
        "截取画面→按下背身键: " + common::format_fixed(*back_key_ms, 0) + " ms")));
    w.start_btn->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.score_plot->following_run(); }, 10000));
    const int count = w.score_plot->model().reaction_count();
    EXPECT_EQ(w.reaction_count_label->text(), QStringLiteral("本次反应: %1 次").arg(count));

    // The next run starts from zero.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.start_btn->isEnabled(); }, 10000));
    screen_.set_fill({0, 0, 0, 255});
    w.start_btn->click();
    EXPECT_EQ(w.score_plot->model().reaction_count(), 0);
    EXPECT_EQ(w.reaction_count_label->text(), QStringLiteral("本次反应: 0 次"));
    root_->close();
}

// The tuning window opens beside the control window, never over its buttons.
TEST_F(ControlWindowFakesTest, TuningWindowOpensBesideTheControlWindow) {
    root_->move(0, 0);
    root_->show();
    gui_->open_threshold_debug();
    QWidget* tuning = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowTitle() == QStringLiteral("🏀 阈值调试") && top->isVisible()) tuning = top;
    }
    ASSERT_NE(tuning, nullptr);
    EXPECT_FALSE(tuning->frameGeometry().intersects(root_->frameGeometry()))
        << tuning->x() << "," << tuning->y() << " control " << root_->width() << "x"
        << root_->height();
    EXPECT_TRUE(root_->screen()->availableGeometry().contains(tuning->frameGeometry()));
    tuning->close();
    root_->close();
}

// A switch to 2K without its template offers to make it from the 1K one with
// the scaler's arithmetic; declined, nothing is written.
TEST_F(ControlWindowFakesTest, MissingTwoKTemplateIsMadeFromTheOneKTemplateOnRequest) {
    const ControlLayout& w = gui_->widgets();
    fs::create_directories("model");
    ASSERT_TRUE(cv::imwrite("model/1k.png", cv::Mat(50, 100, CV_8UC3, cv::Scalar(1, 2, 3))));

    dialogs_->answers = {false};
    w.resolution_2k->click();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].kind, MessageKind::question);
    EXPECT_TRUE(messages()[0].text.startsWith(QStringLiteral("未找到2k模板: model/2k.png")));
    EXPECT_FALSE(fs::exists("model/2k.png"));
    EXPECT_FALSE(gui_->current_template());
    EXPECT_TRUE(w.status_label->text().startsWith(QStringLiteral("未找到2k模板: model/2k.png\n")));

    dialogs_->answers = {true};
    w.resolution_1k->click();
    w.resolution_2k->click();
    ASSERT_TRUE(gui_->current_template());
    EXPECT_EQ(gui_->current_template()->size(), cv::Size(133, 67));
    EXPECT_EQ(gui_->template_path(), QStringLiteral("model/2k.png"));
    EXPECT_EQ(w.status_label->text(),
              QStringLiteral("已用1K模板生成2k模板: model/2k.png (133x67)"));

    // Present now: switching back and forth asks nothing more.
    messages().clear();
    w.resolution_1k->click();
    w.resolution_2k->click();
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(gui_->current_template()->size(), cv::Size(133, 67));
}

std::string file_bytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Arm, hotkey, frozen frames, crop, save: the crop goes to the resolution's
// template path through a temporary file (the old file kept as .bak) and is
// the template at once; the settings file stays as it was.
TEST_F(ControlWindowFakesTest, CaptureFlowFromHotkeyToLoadedTemplate) {
    const ControlLayout& w = gui_->widgets();
    TemplateCapture& capture = gui_->template_capture();
    gui_->update_region(0, 0, 64, 48);
    fs::create_directories("model");
    std::ofstream("model/1k.png") << "the old template";
    QTest::qWait(1500);  // the saves that the region writes scheduled are done
    const std::string settings_before = file_bytes("last_config.json");

    screen_.set_fill({0, 0, 200, 255});  // BGRA: red first
    w.capture_template_btn->click();
    ASSERT_TRUE(capture.armed());
    EXPECT_EQ(key_hook_->hook_count(), 2u);  // the capture hotkey beside the run's
    EXPECT_EQ(w.capture_template_btn->text(), QStringLiteral("冻结画面 (F8)"));
    EXPECT_TRUE(w.cancel_capture_btn->isVisibleTo(root_.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen_.requests().size() >= 5; }, 5000));
    screen_.set_fill({0, 200, 0, 255});  // then green
    const std::size_t seen = screen_.requests().size();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen_.requests().size() >= seen + 5; }, 5000));

    // F8 (other keys untouched), as the facility's thread reports it.
    EXPECT_EQ(key_hook_->deliver("f7"), platform::HookDecision::Pass);
    EXPECT_EQ(key_hook_->deliver("f8"), platform::HookDecision::Swallow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return capture.window() != nullptr; }, 5000));
    TemplateCaptureWindow* window = capture.window();
    EXPECT_FALSE(capture.armed());  // frozen: nothing more is kept
    EXPECT_EQ(gui_->detection().state.frame_sink(), nullptr);
    EXPECT_EQ(key_hook_->hook_count(), 1u);  // the capture hotkey is released
    ASSERT_GE(window->frame_count(), 2);
    // Identical grabs share their pixels: two pictures, whatever the count.
    window->show_frame(0);
    window->set_crop(QRect(10, 5, 20, 12));
    EXPECT_EQ(window->cropped().at<cv::Vec3b>(0, 0), cv::Vec3b(0, 0, 200));
    window->show_frame(window->frame_count() - 1);
    EXPECT_EQ(window->cropped().size(), cv::Size(20, 12));
    EXPECT_EQ(window->cropped().at<cv::Vec3b>(0, 0), cv::Vec3b(0, 200, 0));
    auto* crop_label = window->findChild<QLabel*>(QStringLiteral("crop_label"));
    ASSERT_NE(crop_label, nullptr);
    EXPECT_TRUE(crop_label->text().contains(QStringLiteral("20x12")));

    window->show_frame(0);  // the red moment
    window->save();
    ASSERT_TRUE(QTest::qWaitFor([&] { return capture.window() == nullptr; }, 5000));
    EXPECT_EQ(file_bytes("model/1k.png.bak"), "the old template");
    const auto saved = cv::imread("model/1k.png");
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved.size(), cv::Size(20, 12));
    EXPECT_EQ(saved.at<cv::Vec3b>(6, 10), cv::Vec3b(0, 0, 200));
    ASSERT_TRUE(gui_->current_template());
    EXPECT_EQ(gui_->current_template()->size(), cv::Size(20, 12));
    EXPECT_EQ(gui_->detection().state.current_template()->size(), cv::Size(20, 12));
    EXPECT_EQ(gui_->template_path(), QStringLiteral("model/1k.png"));
    EXPECT_TRUE(w.status_label->text().startsWith(
        QStringLiteral("已保存并加载1k模板: model/1k.png (20x12)")));
    for (const auto& entry : fs::directory_iterator("model")) {  // no temporary file left
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "1k.png" || name == "1k.png.bak") << name;
    }
    QTest::qWait(1300);
    EXPECT_EQ(file_bytes("last_config.json"), settings_before);
    EXPECT_EQ(w.capture_template_btn->text(), QStringLiteral("截取模板"));
}

TEST_F(ControlWindowFakesTest, DisarmingFreesTheFramesAndTheHotkey) {
    const ControlLayout& w = gui_->widgets();
    TemplateCapture& capture = gui_->template_capture();
    gui_->update_region(0, 0, 64, 48);
    w.capture_template_btn->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return capture.arm().ring() && capture.arm().ring()->size() > 0; }, 5000));
    EXPECT_NE(gui_->detection().state.frame_sink(), nullptr);
    w.cancel_capture_btn->click();
    EXPECT_FALSE(capture.armed());
    EXPECT_EQ(capture.arm().ring(), nullptr);
    EXPECT_EQ(gui_->detection().state.frame_sink(), nullptr);
    EXPECT_EQ(key_hook_->hook_count(), 1u);  // the run's hotkey alone
    EXPECT_EQ(key_hook_->deliver("f8"), platform::HookDecision::Pass);
    const std::size_t grabs = screen_.requests().size();
    QTest::qWait(200);
    EXPECT_EQ(screen_.requests().size(), grabs);  // its thread has ended
    EXPECT_FALSE(w.cancel_capture_btn->isVisibleTo(root_.get()));
    EXPECT_EQ(w.status_label->text(), QStringLiteral("已取消模板截取，画面缓存已释放"));
}

// The preferences file may name another hotkey; a window closed without
// saving writes nothing and says so.
TEST_F(ControlWindowFakesTest, HotkeyFromThePreferencesAndAWindowClosedUnsaved) {
    const ControlLayout& w = gui_->widgets();
    TemplateCapture& capture = gui_->template_capture();
    gui_->update_region(0, 0, 64, 48);
    std::ofstream("meterlock_preferences.json") << R"({"capture_hotkey": "F9"})";
    w.capture_template_btn->click();
    EXPECT_EQ(w.capture_template_btn->text(), QStringLiteral("冻结画面 (F9)"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return capture.arm().ring() && capture.arm().ring()->size() > 0; }, 5000));
    EXPECT_EQ(key_hook_->deliver("f8"), platform::HookDecision::Pass);
    EXPECT_EQ(key_hook_->deliver("f9"), platform::HookDecision::Swallow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return capture.window() != nullptr; }, 5000));
    capture.window()->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return capture.window() == nullptr; }, 5000));
    EXPECT_EQ(w.status_label->text(), QStringLiteral("已关闭截取窗口，未保存模板，画面已释放"));
    EXPECT_FALSE(fs::exists("model/1k.png"));
    EXPECT_EQ(w.capture_template_btn->text(), QStringLiteral("截取模板"));
}

}  // namespace
}  // namespace app
