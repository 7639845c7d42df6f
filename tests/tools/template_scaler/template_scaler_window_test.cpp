/*
 * Drives the scaler window as a user would: tests type into fields and click buttons found by
 * object name, while scripted dialogs supply file names and record messages. The fixture fixes the
 * screen at 2560×1440, so a 100×50 template is calculated as 133×67 in most tests. The usual path
 * is to choose a template, which calculates a size, then preview it, then save the previewed
 * picture. Answers for file dialogs must be queued before the click that opens the dialog, and
 * recorded messages are cleared before the step whose message is checked.
 */
#include "tools/template_scaler/template_scaler_window.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include "common/stdout_flush.h"
#include "imaging/image_loader.h"
#include "scratch_directory.h"
#include "support/qt_test_application.h"
#include "support/recording_dialogs.h"
#include "support/wait.h"
#include "tools/template_scaler/preview_canvas.h"
#include "ui/image_window.h"
#include "ui/image_windows.h"
#include "ui/path_text.h"

namespace template_scaler {
namespace {

namespace fs = std::filesystem;
using test_support::MessageKind;

// Red in OpenCV's BGR order, so swapped channels would show up as blue.
const cv::Scalar RED_BGR(0, 0, 255);

cv::Mat red_template(int width, int height) {
    return cv::Mat(height, width, CV_8UC3, RED_BGR);
}

// Looks through the application's top-level widgets, hidden ones included, so a caller that cares
// must check visibility too. Gives null when no image window has the title.
ui::ImageWindow* image_window(const QString& title) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = dynamic_cast<ui::ImageWindow*>(widget);
            window != nullptr && window->windowTitle() == title) {
            return window;
        }
    }
    return nullptr;
}

class TemplateScalerWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fixed screen size keeps the expected numbers independent of the monitor the tests run
        // on.
        app_ = std::make_unique<TemplateScalerWindow>(messages_, files_, [] {
            return PixelSize{2560, 1440};
        });
    }

    void TearDown() override {
        // The scaler window goes first, then the image windows it opened. Sending the posted
        // events here keeps them from being delivered in the middle of the next test.
        app_.reset();
        ui::destroy_all_windows();
        QCoreApplication::sendPostedEvents();
    }

    QString path_in_dir(const QString& name) const {
        return ui::to_qstring(dir_ / ui::to_path(name));
    }

    // Writes an image file (format by content: PNG unless the name says otherwise).
    QString write_image(const QString& name, const cv::Mat& image, const char* format = ".png") {
        std::vector<unsigned char> bytes;
        // The encoder follows the format argument, not the file name, so a name without an
        // extension can still hold a PNG.
        EXPECT_TRUE(cv::imencode(format, image, bytes));
        const QString path = path_in_dir(name);
        std::ofstream out(ui::to_path(path), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // The stream closes as the method returns, so the bytes are in the file before a caller
        // can hand the path to the window.
        return path;
    }

    void click(const char* button_name) {
        auto* button = app_->findChild<QPushButton*>(QLatin1String(button_name));
        // A fatal assertion leaves just this helper; the test that called it goes on, with the
        // failure recorded.
        ASSERT_NE(button, nullptr) << button_name;
        button->click();
    }

    void choose_template(const QString& path) {
        // Queued first, because the click opens the dialog and takes its answer before it returns.
        files_.open_answers.push_back(path);
        click("select_template");
    }

    QLineEdit& entry(const char* name) {
        auto* edit = app_->findChild<QLineEdit*>(QLatin1String(name));
        EXPECT_NE(edit, nullptr) << name;
        return *edit;
    }

    QString label(const char* name) const {
        auto* text = app_->findChild<QLabel*>(QLatin1String(name));
        EXPECT_NE(text, nullptr) << name;
        // A missing label gives an empty text, so the test fails in its comparison and does not
        // crash.
        return text == nullptr ? QString() : text->text();
    }

    QString status() const { return label("status_label"); }

    // The only message shown since the last call.
    test_support::RecordedMessage take_single_message() {
        // Not a fatal check, so the code below must cope with an empty list: it then returns a
        // default message.
        EXPECT_EQ(messages_.messages.size(), 1u);
        test_support::RecordedMessage message = messages_.messages.empty()
                                                    ? test_support::RecordedMessage{}
                                                    : messages_.messages.back();
        // Cleared so that the next call counts from zero.
        messages_.messages.clear();
        return message;
    }

    // Members are built in this order and destroyed in reverse: dir_ refers into scratch_, and the
    // window, declared last, goes before the dialogs it was given and before the folder is
    // removed.
    test_support::ScratchDirectory scratch_{"scaler"};
    const fs::path& dir_ = scratch_.path();
    test_support::RecordingMessageDialogs messages_;
    test_support::ScriptedFileDialogs files_;
    std::unique_ptr<TemplateScalerWindow> app_;
};

TEST_F(TemplateScalerWindowTest, StartsWithTheScreenSizeAsTarget) {
    EXPECT_EQ(app_->windowTitle(), QStringLiteral("模板缩放工具"));
    EXPECT_EQ(entry("target_width").text(), QStringLiteral("2560"));
    EXPECT_EQ(entry("target_height").text(), QStringLiteral("1440"));
    EXPECT_EQ(label("screen_resolution_label"), QStringLiteral("屏幕分辨率: 2560×1440"));
    // 2560 and 1440 share the divisor 160, which leaves 16:9.
    EXPECT_EQ(label("screen_ratio_label"), QStringLiteral("屏幕长宽比: 16:9"));
    EXPECT_EQ(status(), QStringLiteral("已自动获取屏幕分辨率: 2560×1440"));
    EXPECT_TRUE(messages_.messages.empty());
}

TEST_F(TemplateScalerWindowTest, ChoosingATemplateShowsTheCalculationAndLeavesTheCalculatedSize) {
    choose_template(write_image(QStringLiteral("图标.png"), red_template(100, 50)));

    // Fatal, because the lines below index the first request.
    ASSERT_EQ(files_.open_requests.size(), 1u);
    EXPECT_EQ(files_.open_requests[0].title, QStringLiteral("选择模板图片"));
    ASSERT_EQ(files_.open_requests[0].filters.size(), 1u);
    EXPECT_EQ(files_.open_requests[0].filters[0].name, QStringLiteral("图片文件"));
    EXPECT_EQ(files_.open_requests[0].filters[0].patterns,
              QStringLiteral("*.png *.jpg *.jpeg *.bmp"));

    const auto message = take_single_message();
    EXPECT_EQ(message.kind, MessageKind::information);
    EXPECT_EQ(message.title, QStringLiteral("缩放比例计算结果"));
    // Twelve parts mean eleven line breaks, the same layout as the plain result text.
    EXPECT_EQ(message.text.split(QLatin1Char('\n')).size(), 12);
    EXPECT_TRUE(message.text.endsWith(QStringLiteral("\n133×67"))) << message.text.toStdString();

    // 100 × 1.3333 is 133.3 and 50 × 1.3333 is 66.7; the rounded results land in the editable
    // fields, ready for a preview.
    EXPECT_EQ(entry("manual_width").text(), QStringLiteral("133"));
    EXPECT_EQ(entry("manual_height").text(), QStringLiteral("67"));
    EXPECT_EQ(label("template_label"), QStringLiteral("图标.png"));
    EXPECT_EQ(label("template_size_label"), QStringLiteral("模板尺寸: 100×50"));
    EXPECT_EQ(label("template_ratio_label"), QStringLiteral("长宽比: 2:1"));
    EXPECT_EQ(label("scale_ratio_label"), QStringLiteral("屏幕比例 - 宽: 1.3333, 高: 1.3333"));
    EXPECT_EQ(status(), QStringLiteral("模板加载成功: 100×50"));
    // Fatal, since the next line reads through the optional.
    ASSERT_TRUE(app_->original_template().has_value());
    EXPECT_EQ(app_->original_template()->size(), cv::Size(100, 50));
}

// Loading asks nothing: a template that needs no scaling for the target opens
// no result dialog; one that does, and every press of the button, do.
TEST_F(TemplateScalerWindowTest, LoadingOpensTheResultDialogOnlyForARealScale) {
    struct Case {
        const char* width;
        const char* height;
        bool dialog_at_load;
    };
    // With 1920×1080 both factors are 1 and loading stays quiet. 1366×768 shrinks the template,
    // which counts as a scale just as enlarging does.
    const Case cases[] = {{"1920", "1080", false}, {"2560", "1440", true}, {"1366", "768", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // The fields are changed without pressing update_target_size, so loading has to read the
        // target from them as they stand.
        entry("target_width").setText(QString::fromLatin1(c.width));
        entry("target_height").setText(QString::fromLatin1(c.height));
        messages_.messages.clear();
        choose_template(write_image(QStringLiteral("图标.png"), red_template(100, 50)));
        EXPECT_EQ(messages_.messages.size(), c.dialog_at_load ? 1u : 0u);
        // Drops the message loading may have left, so the one taken below belongs to the button.
        messages_.messages.clear();
        click("calculate_scale_ratio");
        EXPECT_EQ(take_single_message().title, QStringLiteral("缩放比例计算结果"));
    }
}

// The closed box shows the chosen resolution in full, and so does its list.
TEST_F(TemplateScalerWindowTest, ResolutionBoxIsWideEnoughForItsEntries) {
    auto* box = app_->findChild<QComboBox*>(QStringLiteral("template_resolution"));
    ASSERT_NE(box, nullptr);
    // The width is meaningful once the window has been shown and laid out.
    app_->show();
    EXPECT_EQ(box->currentText(), QStringLiteral("2K"));
    for (int i = 0; i < box->count(); ++i) {
        // Asks for twice the text's width, leaving room for the frame and the arrow beside the
        // text.
        EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(box->itemText(i)) * 2)
            << box->itemText(i).toStdString();
    }
}

TEST_F(TemplateScalerWindowTest, TemplatesThatDoNotLoadLeaveTheStateAlone) {
    // A valid PNG with a single channel: the file exists and decodes, yet it is not accepted as a
    // template.
    cv::Mat grey(50, 100, CV_8UC1, cv::Scalar(128));
    const QString grey_path = write_image(QStringLiteral("灰.png"), grey);
    const QString missing_path = path_in_dir(QStringLiteral("没有.png"));
    struct Case {
        std::optional<QString> answer;
        QString status;
        std::string console_prefix;
    };
    // Read before any click, because a cancelled dialog must leave exactly this text.
    const QString initial_status = status();
    // The cancelled case comes first, while the status is still the initial one; the other two
    // each replace it with their own error.
    const Case cases[] = {
        {std::nullopt, initial_status, ""},
        {missing_path, QStringLiteral("错误：文件不存在: ") + missing_path, ""},
        {grey_path, QStringLiteral("错误：无法加载图片，请检查文件格式是否正确"), "读取图片错误: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        testing::internal::CaptureStdout();
        files_.open_answers.push_back(c.answer);
        click("select_template");
        // The output has to be written out before the capture ends, or it would be missing from
        // the text checked below.
        common::flush_stdout_console(test_support::EVENT_TIMEOUT);
        const std::string console = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status(), c.status);
        EXPECT_EQ(console.substr(0, c.console_prefix.size()), c.console_prefix);
        // The prefix check cannot tell silence from output by itself; this one asks for output
        // exactly when a prefix is given.
        EXPECT_EQ(console.empty(), c.console_prefix.empty());
        // No case may leave a template behind, which also keeps the cases independent of each
        // other.
        EXPECT_FALSE(app_->original_template().has_value());
        EXPECT_EQ(label("template_label"), QStringLiteral("未选择模板"));
        EXPECT_TRUE(messages_.messages.empty());
    }
}

TEST_F(TemplateScalerWindowTest, StepsOutOfOrderAreAnsweredWithAHint) {
    struct Case {
        const char* button;
        const char* text;
    };
    // Calculating and previewing need a template, while saving asks for a preview even when no
    // template is chosen.
    const Case before_template[] = {
        {"calculate_scale_ratio", "请先选择模板图片"},
        {"preview_scaled_template", "请先选择模板图片"},
        {"save_scaled_template", "请先预览缩放后的模板"},
    };
    for (const Case& c : before_template) {
        click(c.button);
        const auto message = take_single_message();
        EXPECT_EQ(message.kind, MessageKind::information) << c.button;
        EXPECT_EQ(message.title, QStringLiteral("提示")) << c.button;
        EXPECT_EQ(message.text, QString::fromUtf8(c.text)) << c.button;
    }

    // A loaded template alone is not enough for saving; the hint stays the same until a preview
    // has been made.
    choose_template(write_image(QStringLiteral("图标.png"), red_template(100, 50)));
    // Loading has opened the calculation dialog, since the target is not 1920×1080; without this
    // there would be two messages.
    messages_.messages.clear();
    click("save_scaled_template");
    const auto message = take_single_message();
    EXPECT_EQ(message.title, QStringLiteral("提示"));
    EXPECT_EQ(message.text, QStringLiteral("请先预览缩放后的模板"));
    // The hint comes instead of the file dialog, not after it.
    EXPECT_TRUE(files_.save_requests.empty());
}

TEST_F(TemplateScalerWindowTest, InvalidNumbersAreRefusedWithAnErrorDialog) {
    choose_template(write_image(QStringLiteral("图标.png"), red_template(100, 50)));
    struct Case {
        const char* button;
        const char* field;
        const char* value;
        const char* text;
    };
    // Text that is not a whole number, such as 12.5 or 67px, and numbers below 1 get different
    // messages. The preview reads the manual fields and words the first kind differently from the
    // buttons that read the target.
    const Case cases[] = {
        {"update_target_size", "target_width", "abc", "请输入有效的数字"},
        {"update_target_size", "target_height", "", "请输入有效的数字"},
        {"update_target_size", "target_width", "0", "宽度和高度必须大于0"},
        {"update_target_size", "target_height", "-1080", "宽度和高度必须大于0"},
        {"calculate_scale_ratio", "target_width", "12.5", "请输入有效的数字"},
        {"calculate_scale_ratio", "target_width", "0", "宽度和高度必须大于0"},
        {"calculate_scale_ratio", "target_height", "-5", "宽度和高度必须大于0"},
        {"preview_scaled_template", "manual_width", "", "请输入有效的目标尺寸"},
        {"preview_scaled_template", "manual_height", "67px", "请输入有效的目标尺寸"},
        {"preview_scaled_template", "manual_width", "0", "宽度和高度必须大于0"},
        {"preview_scaled_template", "manual_height", "-67", "宽度和高度必须大于0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.field + "=" + c.value);
        // All four fields go back to valid values, so that each case has exactly one bad field and
        // its message can come from that field alone.
        entry("target_width").setText(QStringLiteral("2560"));
        entry("target_height").setText(QStringLiteral("1440"));
        entry("manual_width").setText(QStringLiteral("133"));
        entry("manual_height").setText(QStringLiteral("67"));
        messages_.messages.clear();
        entry(c.field).setText(QString::fromUtf8(c.value));
        // Taken after the fields are edited, so a difference can come just from the click.
        const QString status_before = status();

        click(c.button);

        const auto message = take_single_message();
        EXPECT_EQ(message.kind, MessageKind::error);
        EXPECT_EQ(message.title, QStringLiteral("错误"));
        EXPECT_EQ(message.text, QString::fromUtf8(c.text));
        EXPECT_EQ(status(), status_before);
        // Holds through the whole loop, as no case gets as far as making a preview.
        EXPECT_FALSE(app_->scaled_template().has_value());
    }
}

// A screen of no pixels is refused before the calculation: the calculated
// size keeps what it was (never "-1x0"), and nothing can be previewed from it.
TEST_F(TemplateScalerWindowTest, ATargetBelowOnePixelIsRefusedBeforeTheCalculation) {
    choose_template(write_image(QStringLiteral("图标.png"), red_template(100, 50)));
    // Loading has put 133 and 67 here; a refused calculation must leave them.
    const QString width_before = entry("manual_width").text();
    const QString height_before = entry("manual_height").text();
    const QString status_before = status();
    for (const char* value : {"0", "-5"}) {
        SCOPED_TRACE(value);
        messages_.messages.clear();
        entry("target_width").setText(QString::fromUtf8(value));
        // The height is 0 in both rounds, so both sides are out of range at once and a single
        // message must still come.
        entry("target_height").setText(QStringLiteral("0"));

        click("calculate_scale_ratio");
        const auto message = take_single_message();
        EXPECT_EQ(message.kind, MessageKind::error);
        EXPECT_EQ(message.text, QStringLiteral("宽度和高度必须大于0"));
        EXPECT_EQ(entry("manual_width").text(), width_before);
        EXPECT_EQ(entry("manual_height").text(), height_before);
        EXPECT_EQ(status(), status_before);
    }
    // No preview was requested, and the refused calculations must not have made one.
    EXPECT_FALSE(app_->scaled_template().has_value());
}

TEST_F(TemplateScalerWindowTest, UpdatingTheTargetShowsItAndRecalculatesALoadedTemplate) {
    entry("target_width").setText(QStringLiteral("1366"));
    entry("target_height").setText(QStringLiteral("768"));
    // With no template loaded the target is accepted and reported in the status bar, without a
    // result dialog.
    click("update_target_size");
    EXPECT_TRUE(messages_.messages.empty());  // nothing to calculate yet
    // "屏幕信息" keeps showing the screen, not the target.
    EXPECT_EQ(label("screen_resolution_label"), QStringLiteral("屏幕分辨率: 2560×1440"));
    EXPECT_EQ(label("screen_ratio_label"), QStringLiteral("屏幕长宽比: 16:9"));
    EXPECT_EQ(status(), QStringLiteral("已更新目标尺寸: 1366×768"));

    choose_template(write_image(QStringLiteral("图标.png"), red_template(100, 50)));
    // Loading with the target at 1366×768 has opened a result dialog, which must not be counted
    // with the next one.
    messages_.messages.clear();
    entry("target_width").setText(QStringLiteral("1280"));
    entry("target_height").setText(QStringLiteral("1024"));
    click("update_target_size");
    EXPECT_EQ(take_single_message().title, QStringLiteral("缩放比例计算结果"));
    // The new target would be 5:4, so 16:9 shows that the label still follows the screen.
    EXPECT_EQ(label("screen_ratio_label"), QStringLiteral("屏幕长宽比: 16:9"));
    EXPECT_EQ(entry("manual_width").text(), QStringLiteral("67"));   // 100 × 0.6667
    EXPECT_EQ(entry("manual_height").text(), QStringLiteral("47"));  // 50 × 0.9481
    // The status reports the target even though the calculation ran and opened its dialog as well.
    EXPECT_EQ(status(), QStringLiteral("已更新目标尺寸: 1280×1024"));
}

TEST_F(TemplateScalerWindowTest, PreviewUsesTheTypedSizeAndShowsItInTheImageWindow) {
    choose_template(write_image(QStringLiteral("图标.png"), red_template(100, 50)));
    struct Case {
        const char* width;
        const char* height;
        cv::Size scaled;
        QSize window_image;  // wider images are shown at most 800 px wide
    };
    // 30×90 breaks the template's 2:1 proportions on purpose: the typed size is used as it is.
    // 1000×100 is scaled in full, but its window picture is reduced by 0.8 to 800×80.
    const Case cases[] = {
        {"30", "90", {30, 90}, {30, 90}},
        {"1000", "100", {1000, 100}, {800, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.width) + "x" + c.height);
        entry("manual_width").setText(QString::fromUtf8(c.width));
        entry("manual_height").setText(QString::fromUtf8(c.height));
        click("preview_scaled_template");
        // Delivers events the click has posted, so the image window is up to date when it is
        // looked at.
        QCoreApplication::sendPostedEvents();

        ASSERT_TRUE(app_->scaled_template().has_value());
        // The stored picture keeps the full typed size, even where the window shows a reduced one.
        EXPECT_EQ(app_->scaled_template()->size(), c.scaled);
        // Still red in BGR order, so scaling for the preview has not swapped the channels.
        EXPECT_EQ(app_->scaled_template()->at<cv::Vec3b>(0, 0), cv::Vec3b(0, 0, 255));
        EXPECT_EQ(status(), QStringLiteral("预览缩放后的模板: 100×50 → %1×%2")
                                .arg(QString::fromUtf8(c.width), QString::fromUtf8(c.height)));
        ui::ImageWindow* window = image_window(PREVIEW_WINDOW_NAME);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->image().size(), c.window_image);
        auto* canvas = app_->findChild<PreviewCanvas*>(QStringLiteral("preview_canvas"));
        // The canvas names the real scaled size, so the second case reads 1000×100 and not 800×80.
        EXPECT_EQ(canvas->text(), QStringLiteral("%1×%2").arg(QString::fromUtf8(c.width),
                                                              QString::fromUtf8(c.height)));
    }
}

TEST_F(TemplateScalerWindowTest, AnOversizedPreviewFailsInTheStatusBar) {
    choose_template(write_image(QStringLiteral("图标.png"), red_template(100, 50)));
    messages_.messages.clear();

    // Far beyond any screen: refused before any memory is taken for it.
    entry("manual_width").setText(QStringLiteral("70000"));
    click("preview_scaled_template");
    EXPECT_EQ(status(), QStringLiteral("预览缩放模板时出错: 目标尺寸过大: 70000×67"));
    EXPECT_FALSE(app_->scaled_template().has_value());
    // Unlike a field that cannot be read as a size, this failure opens no dialog and is reported
    // in the status bar alone.
    EXPECT_TRUE(messages_.messages.empty());
}

TEST_F(TemplateScalerWindowTest, ASmallTemplateIsDrawnEnlargedAndCentred) {
    app_->show();
    // Lets the layout settle, so that the canvas has its real size before it is measured.
    QCoreApplication::processEvents();
    auto* canvas = app_->findChild<PreviewCanvas*>(QStringLiteral("preview_canvas"));
    ASSERT_NE(canvas, nullptr);
    const QSize surface = canvas->size();
    // The test needs a surface larger than the 20×10 template, or there would be nothing to
    // enlarge.
    ASSERT_GE(surface.width(), 100);
    ASSERT_GE(surface.height(), 50);

    choose_template(write_image(QStringLiteral("小.png"), red_template(20, 10)));

    const QRect drawn = canvas->image_rect();
    // Enlarged until it meets the surface's width or height, proportions kept.
    EXPECT_TRUE(drawn.width() == surface.width() || drawn.height() == surface.height())
        << drawn.width() << "x" << drawn.height();
    EXPECT_LE(drawn.width(), surface.width());
    EXPECT_LE(drawn.height(), surface.height());
    // The sides are whole pixels: one pixel of rounding in the height moves twice the height by 2,
    // hence the tolerance.
    EXPECT_NEAR(drawn.width(), 2 * drawn.height(), 2);
    // Centred, to the pixel.
    EXPECT_LE(std::abs(drawn.left() - (surface.width() - drawn.right() - 1)), 1);
    EXPECT_LE(std::abs(drawn.top() - (surface.height() - drawn.bottom() - 1)), 1);
    // The template's own size, centred 20 px below the image.
    EXPECT_EQ(canvas->text(), QStringLiteral("20×10"));
    // bottom() is the last row of the picture, so the added 1 gives the first row below it, from
    // which the 20 px are counted.
    EXPECT_EQ(canvas->text_center(), QPoint(surface.width() / 2, drawn.bottom() + 1 + 20));

    const QImage pixels = canvas->grab().toImage();
    // QColor takes red first, so this is the same red that the template holds as (0, 0, 255).
    EXPECT_EQ(QColor(pixels.pixel(drawn.center())), QColor(255, 0, 0));
    // Picks a point in the margin: with the full width used the free space is above and below, so
    // the top middle is taken, otherwise the middle of the left edge.
    const QPoint outside = drawn.width() == surface.width() ? QPoint(surface.width() / 2, 0)
                                                            : QPoint(0, surface.height() / 2);
    EXPECT_EQ(QColor(pixels.pixel(outside)), QColor(Qt::black));
}

TEST_F(TemplateScalerWindowTest, SavedFilesLoadBackWithTheRightColours) {
    choose_template(write_image(QStringLiteral("图标.png"), red_template(100, 50)));
    click("preview_scaled_template");  // at the calculated 133 by 67
    // One preview is saved three times, which also shows that saving does not use it up.
    const char* extensions[] = {".png", ".jpg", ".bmp"};
    for (const char* extension : extensions) {
        SCOPED_TRACE(extension);
        messages_.messages.clear();
        // Cleared each round, so that index 0 below is this round's request.
        files_.save_requests.clear();
        const QString save_path =
            path_in_dir(QStringLiteral("缩放 结果") + QLatin1String(extension));
        files_.save_answers.push_back(save_path);

        testing::internal::CaptureStdout();
        click("save_scaled_template");
        common::flush_stdout_console(test_support::EVENT_TIMEOUT);
        const std::string console = testing::internal::GetCapturedStdout();

        ASSERT_EQ(files_.save_requests.size(), 1u);
        const ui::SaveFileRequest& request = files_.save_requests[0];
        EXPECT_EQ(request.title, QStringLiteral("保存缩放后的模板"));
        // The proposal comes from the template's name and the previewed size, so it stays the same
        // whichever extension the dialog answers with.
        EXPECT_EQ(request.proposed_name, QStringLiteral("图标_scaled_133x67.png"));
        EXPECT_EQ(request.default_extension, QStringLiteral(".png"));
        ASSERT_EQ(request.filters.size(), 3u);
        EXPECT_EQ(request.filters[0].name, QStringLiteral("PNG图片"));
        EXPECT_EQ(request.filters[0].patterns, QStringLiteral("*.png"));
        EXPECT_EQ(request.filters[1].name, QStringLiteral("JPEG图片"));
        EXPECT_EQ(request.filters[1].patterns, QStringLiteral("*.jpg"));
        EXPECT_EQ(request.filters[2].name, QStringLiteral("所有文件"));
        EXPECT_EQ(request.filters[2].patterns, QStringLiteral("*.*"));

        // The size is printed as rows, columns, channels, so a picture 133 wide and 67 high reads
        // (67, 133, 3).
        EXPECT_EQ(console,
                  "准备保存图片到: " + save_path.toStdString() + "\n图片尺寸: (67, 133, 3)\n");
        EXPECT_EQ(status(), QStringLiteral("已保存缩放后的模板到: ") + save_path);
        const auto message = take_single_message();
        EXPECT_EQ(message.kind, MessageKind::information);
        EXPECT_EQ(message.title, QStringLiteral("保存成功"));
        EXPECT_EQ(message.text, QStringLiteral("缩放后的模板已保存到:\n") + save_path);

        // Read back from disk through the project's own loader, so the check covers encoding and
        // the path with its Chinese characters and space.
        const std::optional<cv::Mat> saved = imaging::cv2_imread(ui::to_path(save_path));
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->size(), cv::Size(133, 67));
        // Row first, then column: the middle of 67 rows and 133 columns.
        const cv::Vec3b centre = saved->at<cv::Vec3b>(33, 66);  // BGR
        // JPEG does not keep colours exactly, so the three formats share limits that still tell
        // red from blue.
        EXPECT_LT(centre[0], 40);
        EXPECT_LT(centre[1], 40);
        EXPECT_GT(centre[2], 215);
    }
}

TEST_F(TemplateScalerWindowTest, ANameWithoutExtensionFailsWithTheSaveFailedDialog) {
    // The file has no extension but holds PNG data, so it loads and the proposed name has no
    // extension to take over.
    choose_template(write_image(QStringLiteral("图标"), red_template(100, 50)));
    click("preview_scaled_template");
    messages_.messages.clear();
    // Without an extension there is nothing to choose an image format by, so the save has to fail.
    const QString save_path = path_in_dir(QStringLiteral("输出"));
    files_.save_answers.push_back(save_path);

    testing::internal::CaptureStdout();
    click("save_scaled_template");
    common::flush_stdout_console(test_support::EVENT_TIMEOUT);
    const std::string console = testing::internal::GetCapturedStdout();

    ASSERT_EQ(files_.save_requests.size(), 1u);
    EXPECT_EQ(files_.save_requests[0].proposed_name, QStringLiteral("图标_scaled_133x67"));
    EXPECT_EQ(files_.save_requests[0].default_extension, QString());
    const auto message = take_single_message();
    EXPECT_EQ(message.kind, MessageKind::error);
    EXPECT_EQ(message.title, QStringLiteral("保存失败"));
    // Just the beginning is compared, because the rest describes the particular error.
    EXPECT_TRUE(message.text.startsWith(QStringLiteral("保存过程中出错: ")))
        << message.text.toStdString();
    EXPECT_TRUE(status().startsWith(QStringLiteral("保存缩放模板时出错: ")));
    // The line break in front asks for the error to start a line of its own, after output that
    // came before it.
    EXPECT_NE(console.find("\n保存缩放模板时出错: "), std::string::npos) << console;
    // A failed save must not leave an empty or partial file under the chosen name.
    EXPECT_FALSE(fs::exists(ui::to_path(save_path)));
}

TEST_F(TemplateScalerWindowTest, CancellingTheSaveDialogWritesNothing) {
    choose_template(write_image(QStringLiteral("图标.png"), red_template(100, 50)));
    click("preview_scaled_template");
    messages_.messages.clear();
    // The preview has set the status already, so the comparison shows that cancelling adds nothing
    // to it.
    const QString status_before = status();
    click("save_scaled_template");  // no answer queued: cancelled
    // The dialog did open once; the silence below comes from cancelling and not from a refusal.
    EXPECT_EQ(files_.save_requests.size(), 1u);
    EXPECT_TRUE(messages_.messages.empty());
    EXPECT_EQ(status(), status_before);
}

TEST_F(TemplateScalerWindowTest, TheProposedNameDescribesTheImageThatIsSaved) {
    choose_template(write_image(QStringLiteral("甲.png"), red_template(100, 50)));
    click("preview_scaled_template");  // 133 by 67, from 甲.png
    // Later edits and another template do not change what would be saved.
    entry("manual_width").setText(QStringLiteral("10"));
    entry("manual_height").setText(QStringLiteral("10"));
    // Loading this one also recalculates the manual size, yet the pending preview remains the one
    // made from 甲.png.
    choose_template(write_image(QStringLiteral("乙.jpg"), red_template(40, 40), ".jpg"));
    const QString save_path = path_in_dir(QStringLiteral("保存.png"));
    files_.save_answers.push_back(save_path);

    click("save_scaled_template");

    ASSERT_EQ(files_.save_requests.size(), 1u);
    // Both name and size come from the moment of the preview: not 乙, not .jpg and not 10x10.
    EXPECT_EQ(files_.save_requests[0].proposed_name, QStringLiteral("甲_scaled_133x67.png"));
    EXPECT_EQ(files_.save_requests[0].default_extension, QStringLiteral(".png"));
    const std::optional<cv::Mat> saved = imaging::cv2_imread(ui::to_path(save_path));
    ASSERT_TRUE(saved.has_value());
    // The picture itself is the earlier preview too, so name and contents agree.
    EXPECT_EQ(saved->size(), cv::Size(133, 67));
}

// "保存到模板目录": choosing a resolution sets its screen as the target, and
// the template saved is the one scaled for that screen, at the path that the
// settings file names for it (or model/<resolution>.png); an older file
// there is kept.
TEST_F(TemplateScalerWindowTest, EachResolutionSavesATemplateScaledForItsScreen) {
    const fs::path previous = fs::current_path();
    // The model folder and last_config.json are found relative to the current folder, so the test
    // moves into its scratch folder before anything is saved.
    fs::current_path(dir_);
    choose_template(write_image(QStringLiteral("1k.png"), red_template(100, 50)));
    auto* resolution = app_->findChild<QComboBox*>(QStringLiteral("template_resolution"));
    ASSERT_NE(resolution, nullptr);

    struct ResolutionCase {
        int index;
        const char* name;
        const char* width;
        const char* height;
        cv::Size saved;
    };
    // 2K comes last: the box starts on it, so it is chosen again after 1K.
    const ResolutionCase cases[] = {
        {2, "4k", "3840", "2160", {200, 100}},
        {0, "1k", "1920", "1080", {100, 50}},
        {1, "2k", "2560", "1440", {133, 67}},
    };
    for (const ResolutionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Choosing an entry fills in the target and recalculates the size for the loaded template,
        // so the preview below needs no typing: 4K gives factors of 2 and therefore 200×100.
        resolution->setCurrentIndex(c.index);
        EXPECT_EQ(entry("target_width").text(), QString::fromLatin1(c.width));
        EXPECT_EQ(entry("target_height").text(), QString::fromLatin1(c.height));
        click("preview_scaled_template");
        // Drops dialogs opened while choosing and previewing, so that the saving message is alone.
        messages_.messages.clear();
        click("save_to_template_folder");
        const std::string file = std::string("model/") + c.name + ".png";
        const auto saved = imaging::cv2_imread(file);
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->size(), c.saved);
        // The status shows the path in its relative form, just as it was named.
        EXPECT_EQ(status(), QStringLiteral("已保存%1模板到: ").arg(QLatin1String(c.name)) +
                                QString::fromStdString(file));
        EXPECT_EQ(take_single_message().title, QStringLiteral("保存成功"));
    }

    // A preview of another size than the resolution's is refused, with the
    // way to the right one; the file stays as it was.
    resolution->setCurrentIndex(2);  // 4K
    // This is the 2K size, while 4K calls for 200×100. The typed size is previewed without
    // complaint and refused on saving to the template folder.
    entry("manual_width").setText(QStringLiteral("133"));
    entry("manual_height").setText(QStringLiteral("67"));
    click("preview_scaled_template");
    messages_.messages.clear();
    click("save_to_template_folder");
    const auto refusal = take_single_message();
    EXPECT_EQ(refusal.title, QStringLiteral("尺寸不符"));
    EXPECT_TRUE(refusal.text.contains(QStringLiteral("200×100"))) << refusal.text.toStdString();
    // Still the file from the first round of the loop, so the refusal came before anything was
    // written.
    EXPECT_EQ(imaging::cv2_imread("model/4k.png")->size(), cv::Size(200, 100));

    // The settings file names another path for 2K; a file there is kept as .bak.
    std::ofstream("last_config.json")
        << R"({"template_path": ["model/1k.png", "模板/二k.png", "model/4k.png"]})";
    // The folder is made here because the older file has to exist before the save.
    fs::create_directories(ui::to_path(QStringLiteral("模板")));
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the save. Its contents are not a picture, so keeping it must not depend on decoding
    // it.
    std::ofstream(ui::to_path(QStringLiteral("模板/二k.png"))) << "old";
    // Picks the second path of the list, which runs 1K, 2K, 4K like the box. The window was
    // created before the settings file, so the file must be read later than at start.
    resolution->setCurrentIndex(1);  // 2K
    click("preview_scaled_template");
    messages_.messages.clear();
    click("save_to_template_folder");
    // The configured path now holds the new picture, in place of the old text.
    const auto saved = imaging::cv2_imread(ui::to_path(QStringLiteral("模板/二k.png")));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->size(), cv::Size(133, 67));
    std::ifstream kept(ui::to_path(QStringLiteral("模板/二k.png.bak")));
    std::string old;
    kept >> old;
    // The .bak file has the earlier contents unchanged.
    EXPECT_EQ(old, "old");
    const auto message = take_single_message();
    EXPECT_TRUE(message.text.contains(QStringLiteral("原文件已备份为")));
    // The current folder belongs to the whole process; it is put back before the scratch folder is
    // removed and before other tests use relative paths.
    fs::current_path(previous);
}

}  // namespace
}  // namespace template_scaler
