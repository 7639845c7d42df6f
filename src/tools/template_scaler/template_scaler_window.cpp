/*
 * Loads a template image, works out its size for a target screen, and saves the resized result.
 * select_template fills original_template_; calculate_and_report turns the target fields into a
 * new size and writes it into the manual fields; preview_scaled_template resizes to the manual
 * fields and stores scaled_template_; the two save commands write that stored image. A changed
 * target or manual size therefore reaches a file only after another preview. The load and save
 * commands turn exceptions into status text.
 */
#include "tools/template_scaler/template_scaler_window.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <system_error>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <opencv2/imgproc.hpp>

#include "common/number_text.h"
#include "imaging/image_file_writer.h"
#include "imaging/image_loader.h"
#include "imaging/template_files.h"
#include "imaging/template_scaling.h"
#include "settings/configured_template_path.h"
#include "settings/settings_file.h"
#include "tools/template_scaler/console_line.h"
#include "tools/template_scaler/preview_canvas.h"
#include "tools/template_scaler/preview_layout.h"
#include "tools/template_scaler/save_naming.h"
#include "tools/template_scaler/scale_calculation.h"
#include "tools/template_scaler/screen_resolution.h"
#include "tools/template_scaler/template_loading.h"
#include "ui/image_windows.h"
#include "ui/mat_image.h"
#include "ui/path_text.h"
#include "ui/qt_text.h"

namespace template_scaler {
namespace {

using ui::q;

constexpr int WINDOW_WIDTH_PX = 800;
constexpr int WINDOW_HEIGHT_PX = 600;
constexpr int PREVIEW_WINDOW_MAX_WIDTH_PX = 800;

const QString TITLE_HINT = QStringLiteral("提示");
const QString TITLE_ERROR = QStringLiteral("错误");

// An overload beside the imported ui::q. It gives plain decimal digits without group separators,
// so an entry filled by code holds text like 1920.
QString q(long long number) {
    return QString::number(number);
}

QString size_q(PixelSize size) {
    return q(size_text(size));
}

QString ratio_q(PixelSize size) {
    const AspectRatio ratio = calculate_aspect_ratio(size.width_px, size.height_px);
    return q(ratio.width) + QLatin1Char(':') + q(ratio.height);
}

// Read as UTF-8 because the exceptions thrown in this file carry Chinese text, which a Latin-1
// conversion would garble.
QString error_text(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

// PixelSize is width first, while cv::Mat counts rows (the height) first; converting here keeps
// the two orders from being mixed up.
PixelSize size_of(const cv::Mat& image) {
    return {image.cols, image.rows};
}

// Gives nothing for text that is not a number. Zero and negative values are left to the callers,
// which test for them separately to show a different message.
std::optional<long long> read_number(const QLineEdit* entry) {
    return common::parse_whole_number(entry->text().toStdString(),
                                      common::DigitForms::AlsoFullWidth);
}

// The error_code overload does not throw when the query fails, for example on a denied folder; it
// returns false, so such a path is reported as missing.
bool file_exists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

}  // namespace

TemplateScalerWindow::TemplateScalerWindow(ui::MessageDialogs& messages, ui::FileDialogs& files,
                                           ScreenLookup screen_lookup, QWidget* parent)
    : QWidget(parent),
      messages_(messages),
      files_(files),
      screen_lookup_(std::move(screen_lookup)) {
    setWindowTitle(QStringLiteral("模板缩放工具"));
    resize(WINDOW_WIDTH_PX, WINDOW_HEIGHT_PX);
    // The order matters: set_screen_resolution writes into labels and entries that exist only once
    // build_layout has run.
    build_layout();
    set_screen_resolution();
}

void TemplateScalerWindow::set_status(const QString& text) {
    status_label_->setText(text);
}

// Overwrites the target fields with the screen's size and shows it in the information frame. It
// neither recalculates a loaded template nor moves the resolution box, which keeps its own
// selection.
void TemplateScalerWindow::set_screen_resolution() {
    const PixelSize screen = get_screen_resolution(screen_lookup_);
    try {
        target_width_->setText(q(screen.width_px));
        target_height_->setText(q(screen.height_px));
        screen_resolution_label_->setText(QStringLiteral("屏幕分辨率: ") + size_q(screen));
        screen_ratio_label_->setText(QStringLiteral("屏幕长宽比: ") + ratio_q(screen));
        set_status(QStringLiteral("已自动获取屏幕分辨率: ") + size_q(screen));
    } catch (const std::exception& e) {
        set_status(QStringLiteral("获取屏幕分辨率失败: ") + error_text(e));
    }
}

void TemplateScalerWindow::select_template() {
    try {
        const std::optional<QString> chosen = files_.ask_open_file_name(
            {QStringLiteral("选择模板图片"),
             {{QStringLiteral("图片文件"), QStringLiteral("*.png *.jpg *.jpeg *.bmp")}}});
        if (!chosen || chosen->isEmpty()) {
            return;
        }
        const std::filesystem::path file_path = ui::to_path(*chosen);
        if (!file_exists(file_path)) {
            set_status(QStringLiteral("错误：文件不存在: ") + *chosen);
            return;
        }
        // The image goes into a local first. The members change only after a successful load, so a
        // missing or unreadable file leaves the previous template in use.
        std::optional<cv::Mat> image = cv2_imread(file_path);
        if (!image) {
            set_status(QStringLiteral("错误：无法加载图片，请检查文件格式是否正确"));
            return;
        }

        // Copying a cv::Mat shares its pixels, so clone gives the window a buffer of its own. An
        // earlier scaled_template_ is kept until the next preview, which is why it has a source
        // path separate from template_path_.
        original_template_ = image->clone();
        template_path_ = file_path;
        const PixelSize size = size_of(*original_template_);
        template_label_->setText(ui::to_qstring(file_path.filename()));
        template_size_label_->setText(QStringLiteral("模板尺寸: ") + size_q(size));
        template_ratio_label_->setText(QStringLiteral("长宽比: ") + ratio_q(size));
        // These are the fallback values: if the target fields cannot be read, the calculation
        // below returns early and a preview would use the template's own size.
        manual_width_->setText(q(size.width_px));
        manual_height_->setText(q(size.height_px));

        display_preview(*original_template_);
        // Nobody asked yet: a template that needs no scaling gets no dialog.
        calculate_and_report(ScaleReport::DialogUnlessUnchanged);
        // Set last, so it replaces the status text that the calculation has just written.
        set_status(QStringLiteral("模板加载成功: ") + size_q(size));
    } catch (const std::exception& e) {
        set_status(QStringLiteral("选择文件时出错: ") + error_text(e));
    }
}

// Checks the target fields and, with a template loaded, recalculates. calculate_scale_ratio reads
// the fields again itself, so the values parsed here serve only the checks and the status text.
void TemplateScalerWindow::update_target_size() {
    try {
        const std::optional<long long> width = read_number(target_width_);
        const std::optional<long long> height = read_number(target_height_);
        if (!width || !height) {
            messages_.show_error(TITLE_ERROR, QStringLiteral("请输入有效的数字"));
            return;
        }
        if (*width <= 0 || *height <= 0) {
            messages_.show_error(TITLE_ERROR, QStringLiteral("宽度和高度必须大于0"));
            return;
        }
        // "屏幕信息" keeps showing the screen; the target is in its own entries.
        const PixelSize target{*width, *height};
        if (original_template_) {
            calculate_scale_ratio();
        }
        set_status(QStringLiteral("已更新目标尺寸: ") + size_q(target));
    } catch (const std::exception& e) {
        set_status(QStringLiteral("更新目标尺寸时出错: ") + error_text(e));
    }
}

void TemplateScalerWindow::calculate_scale_ratio() {
    calculate_and_report(ScaleReport::Dialog);
}

// Reads the target fields as they stand and writes the new size into the manual fields, where
// preview_scaled_template picks it up; no pixels are resized here. Invalid input returns before
// any field changes, so the manual fields keep their earlier values.
void TemplateScalerWindow::calculate_and_report(ScaleReport report) {
    if (!original_template_) {
        messages_.show_information(TITLE_HINT, QStringLiteral("请先选择模板图片"));
        return;
    }
    try {
        const PixelSize template_size = size_of(*original_template_);
        const std::optional<long long> width = read_number(target_width_);
        const std::optional<long long> height = read_number(target_height_);
        if (!width || !height) {
            messages_.show_error(TITLE_ERROR, QStringLiteral("请输入有效的数字"));
            return;
        }
        // A screen of no pixels gives a template of none (or of minus one):
        // refused before anything is computed or written into the fields.
        if (*width <= 0 || *height <= 0) {
            messages_.show_error(TITLE_ERROR, QStringLiteral("宽度和高度必须大于0"));
            return;
        }
        const PixelSize target{*width, *height};
        const ScaleResult result = calculate_scale(template_size, target);
        const QString width_scale = q(format_scale(result.width_scale));
        const QString height_scale = q(format_scale(result.height_scale));

        scale_ratio_label_->setText(
            QStringLiteral("屏幕比例 - 宽: %1, 高: %2").arg(width_scale, height_scale));
        manual_width_->setText(q(result.new_size.width_px));
        manual_height_->setText(q(result.new_size.height_px));
        const bool unchanged = result.new_size.width_px == template_size.width_px &&
                               result.new_size.height_px == template_size.height_px;
        // A 500×300 template whose result is again 500×300 gets a dialog when the user asked for
        // the calculation, but none when it ran as part of loading.
        if (report == ScaleReport::Dialog || !unchanged) {
            messages_.show_information(QStringLiteral("缩放比例计算结果"),
                                       q(scale_result_text(template_size, target, result)));
        }
        set_status(QStringLiteral("已计算缩放比例 - 屏幕比例 宽: %1, 高: %2")
                       .arg(width_scale, height_scale));
    } catch (const std::exception& e) {
        set_status(QStringLiteral("计算缩放比例时出错: ") + error_text(e));
    }
}

// Works from the manual fields, not the target fields, so a size typed by hand after a calculation
// is the one used.
void TemplateScalerWindow::preview_scaled_template() {
    if (!original_template_) {
        messages_.show_information(TITLE_HINT, QStringLiteral("请先选择模板图片"));
        return;
    }
    try {
        const std::optional<long long> width = read_number(manual_width_);
        const std::optional<long long> height = read_number(manual_height_);
        if (!width || !height) {
            messages_.show_error(TITLE_ERROR, QStringLiteral("请输入有效的目标尺寸"));
            return;
        }
        if (*width <= 0 || *height <= 0) {
            messages_.show_error(TITLE_ERROR, QStringLiteral("宽度和高度必须大于0"));
            return;
        }
        const PixelSize new_size{*width, *height};
        // Must come before the casts to int below. If it throws, the catch reports it and the
        // previous scaled_template_ stays as it was.
        check_output_size(new_size);

        // The exact size asked for, aspect ratio or not.
        cv::Mat scaled;
        // A 200×100 template with 300 and 100 in the fields comes out as 300×100, stretched
        // sideways. The two zeros are the scale factors, which OpenCV derives from the given size.
        cv::resize(
            *original_template_, scaled,
            cv::Size(static_cast<int>(new_size.width_px), static_cast<int>(new_size.height_px)), 0,
            0, cv::INTER_AREA);
        // The image and its source path must change together, since the save dialog's proposed
        // file name is built from this pair.
        scaled_template_ = scaled;
        scaled_source_path_ = template_path_;

        display_preview(scaled);
        // Only this window gets the resize_display result; scaled_template_ keeps the requested
        // size, and that is what the save commands write.
        ui::show_image(PREVIEW_WINDOW_NAME,
                       imaging::resize_display(scaled, PREVIEW_WINDOW_MAX_WIDTH_PX));
        set_status(QStringLiteral("预览缩放后的模板: %1 → %2")
                       .arg(size_q(size_of(*original_template_)), size_q(new_size)));
    } catch (const std::exception& e) {
        set_status(QStringLiteral("预览缩放模板时出错: ") + error_text(e));
    }
}

void TemplateScalerWindow::save_scaled_template() {
    if (!scaled_template_) {
        messages_.show_information(TITLE_HINT, QStringLiteral("请先预览缩放后的模板"));
        return;
    }
    try {
        // Named after the image being saved: its own template and its own size,
        // whatever the fields or the loaded template say by now.
        const std::filesystem::path proposed =
            proposed_file_name(scaled_source_path_, size_of(*scaled_template_));
        const std::optional<QString> chosen =
            files_.ask_save_file_name({QStringLiteral("保存缩放后的模板"),
                                       ui::to_qstring(template_extension(scaled_source_path_)),
                                       ui::to_qstring(proposed),
                                       {{QStringLiteral("PNG图片"), QStringLiteral("*.png")},
                                        {QStringLiteral("JPEG图片"), QStringLiteral("*.jpg")},
                                        {QStringLiteral("所有文件"), QStringLiteral("*.*")}}});
        if (!chosen || chosen->isEmpty()) {
            return;
        }
        const QString& save_path = *chosen;
        // Printed before the write, so the console shows the path and shape even when the write
        // throws.
        print_line("准备保存图片到: " + save_path.toStdString());
        print_line("图片尺寸: " + shape_text(*scaled_template_));

        imaging::write_image_file(ui::to_path(save_path), *scaled_template_);

        set_status(QStringLiteral("已保存缩放后的模板到: ") + save_path);
        messages_.show_information(QStringLiteral("保存成功"),
                                   QStringLiteral("缩放后的模板已保存到:\n") + save_path);
    } catch (const std::exception& e) {
        const QString message = QStringLiteral("保存缩放模板时出错: ") + error_text(e);
        print_line(message.toStdString());
        set_status(message);
        messages_.show_error(QStringLiteral("保存失败"),
                             QStringLiteral("保存过程中出错: ") + error_text(e));
    }
}

// Saves only if the previewed image has exactly the size that the loaded template should have for
// the resolution in the box. Reading original_template_ is valid here because a preview requires
// it and it is never reset afterwards.
void TemplateScalerWindow::save_to_template_folder() {
    if (!scaled_template_) {
        messages_.show_information(TITLE_HINT, QStringLiteral("请先预览缩放后的模板"));
        return;
    }
    try {
        const std::string resolution = template_resolution_->currentData().toString().toStdString();
        const auto path = settings::template_path_for(settings::LAST_CONFIG_FILE, resolution);
        const std::optional<PixelSize> screen = imaging::resolution_screen(resolution);
        // Either lookup may come back empty; the exception goes to the catch below and is reported
        // like a failed write.
        if (!path || !screen) throw std::runtime_error("未知的分辨率: " + resolution);
        // The template folder's file is what a run at that resolution uses:
        // a template scaled for another screen would never match there.
        const PixelSize expected = calculate_scale(size_of(*original_template_), *screen).new_size;
        const PixelSize scaled = size_of(*scaled_template_);
        // The comparison is exact: if 200×100 is expected, a preview edited by hand to 201×100 is
        // refused and nothing is written.
        if (!(scaled == expected)) {
            const QString upper = QString::fromStdString(resolution).toUpper();
            // Each arg call binds to its own literal before the two are joined, so %1 and %2 are
            // numbered afresh in the second one.
            const QString text =
                QStringLiteral("预览的模板是 %1，但%2模板按 %3 屏幕缩放应为 %4。")
                    .arg(size_q(scaled), upper, size_q(*screen), size_q(expected)) +
                QStringLiteral(
                    "\n请在“模板分辨率”里选%1（目标尺寸会设为 %2），"
                    "再点“预览缩放结果”，然后保存。")
                    .arg(upper, size_q(*screen));
            // The status line gets only the part before the first line break; the dialog shows the
            // whole text.
            set_status(text.section(QLatin1Char('\n'), 0, 0));
            messages_.show_error(QStringLiteral("尺寸不符"), text);
            return;
        }
        const QString shown = QString::fromStdString(*path);
        print_line("准备保存图片到: " + *path);
        print_line("图片尺寸: " + shape_text(*scaled_template_));
        // The result holds a path only when a backup was made, so the message mentions one only
        // then.
        const auto backup =
            imaging::save_template_file(settings::path_from_utf8(*path), *scaled_template_);
        QString message = QStringLiteral("缩放后的模板已保存到:\n") + shown;
        if (backup) message += QStringLiteral("\n原文件已备份为: ") + ui::to_qstring(*backup);
        set_status(QStringLiteral("已保存%1模板到: ").arg(QString::fromStdString(resolution)) +
                   shown);
        messages_.show_information(QStringLiteral("保存成功"), message);
    } catch (const std::exception& e) {
        const QString message = QStringLiteral("保存缩放模板时出错: ") + error_text(e);
        print_line(message.toStdString());
        set_status(message);
        messages_.show_error(QStringLiteral("保存失败"),
                             QStringLiteral("保存过程中出错: ") + error_text(e));
    }
}

// Runs when the box's index changes, so picking the entry already selected does nothing. It
// prepares the fields for a preview but leaves scaled_template_ alone, which is why the status
// asks for a preview before saving.
void TemplateScalerWindow::choose_resolution() {
    const std::string resolution = template_resolution_->currentData().toString().toStdString();
    const std::optional<PixelSize> screen = imaging::resolution_screen(resolution);
    if (!screen) return;
    target_width_->setText(q(screen->width_px));
    target_height_->setText(q(screen->height_px));
    const QString chosen = QStringLiteral("模板分辨率 %1：目标尺寸 %2")
                               .arg(QString::fromStdString(resolution).toUpper(), size_q(*screen));
    if (!original_template_) {
        set_status(chosen);
        return;
    }
    // Calls calculate_scale directly instead of calculate_and_report, so changing the box never
    // opens a dialog.
    const ScaleResult result = calculate_scale(size_of(*original_template_), *screen);
    manual_width_->setText(q(result.new_size.width_px));
    manual_height_->setText(q(result.new_size.height_px));
    set_status(
        chosen +
        QStringLiteral("，模板将缩放为 %1；点“预览缩放结果”后再保存").arg(size_q(result.new_size)));
}

// Catches its own exceptions and only prints them, so a drawing problem does not stop the load or
// preview that called it. The canvas is cleared first, so a failure leaves it without the previous
// picture.
void TemplateScalerWindow::display_preview(const cv::Mat& image) {
    try {
        preview_canvas_->clear();
        if (image.empty()) {
            throw std::invalid_argument("图片为空");
        }
        // A hidden surface has no real size yet; the layout then uses its fallback.
        const QSize surface = preview_canvas_->isVisible() ? preview_canvas_->size() : QSize();
        // For a hidden canvas the surface is a default QSize, so width and height are passed as
        // -1.
        const PreviewLayout layout =
            layout_preview(image.cols, image.rows, surface.width(), surface.height());

        cv::Mat fitted;
        cv::resize(image, fitted, cv::Size(layout.image_width_px, layout.image_height_px), 0, 0,
                   cv::INTER_AREA);
        preview_canvas_->show_image(ui::to_qimage(fitted),
                                    QPoint(layout.image_x_px, layout.image_y_px));
        // The caption gives the size of the image passed in, not of the fitted copy: a 2000×1000
        // image drawn at 400×200 still shows its full size.
        preview_canvas_->show_text(size_q(size_of(image)),
                                   QPoint(layout.text_center_x_px, layout.text_center_y_px));
    } catch (const std::exception& e) {
        print_line(std::string("显示预览时出错: ") + e.what());
    }
}

}  // namespace template_scaler
