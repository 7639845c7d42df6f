#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include <QString>
#include <QWidget>

#include <opencv2/core.hpp>

#include "tools/template_scaler/primary_screen_size.h"
#include "ui/file_dialogs.h"
#include "ui/message_dialogs.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace template_scaler {

class PreviewCanvas;

inline const QString PREVIEW_WINDOW_NAME = QStringLiteral("缩放后的模板预览");

// The template scaler window. Everything runs on the GUI thread; dialogs go
// through the given interfaces, which must outlive the window.
class TemplateScalerWindow : public QWidget {
  public:
    using ScreenLookup = std::function<PixelSize()>;

    TemplateScalerWindow(ui::MessageDialogs& messages, ui::FileDialogs& files,
                         ScreenLookup screen_lookup = primary_screen_size,
                         QWidget* parent = nullptr);

    // The commands of the window's buttons, and the start-up screen lookup.
    void set_screen_resolution();
    void select_template();
    void update_target_size();
    void calculate_scale_ratio();
    void preview_scaled_template();
    void save_scaled_template();
    // "保存到模板目录": saves the scaled image to the template path that the
    // settings file names for the resolution chosen beside the button
    // (default model/<resolution>.png), keeping a file already there under a
    // backup name not yet in use (imaging::free_backup_name).
    void save_to_template_folder();
    // The "模板分辨率" box changed: the target becomes that resolution's
    // screen, and a loaded template's size is worked out for it.
    void choose_resolution();

    // Draws `image` (BGR) fitted and centred on the preview surface.
    void display_preview(const cv::Mat& image);

    const std::filesystem::path& template_path() const { return template_path_; }
    const std::optional<cv::Mat>& original_template() const { return original_template_; }
    const std::optional<cv::Mat>& scaled_template() const { return scaled_template_; }

  private:
    // Whether a calculation says its result in a dialog.
    enum class ScaleReport { Dialog, DialogUnlessUnchanged };
    void calculate_and_report(ScaleReport report);
    void build_layout();
    void set_status(const QString& text);

    ui::MessageDialogs& messages_;
    ui::FileDialogs& files_;
    ScreenLookup screen_lookup_;

    std::filesystem::path template_path_;
    std::optional<cv::Mat> original_template_;
    std::optional<cv::Mat> scaled_template_;
    // The template that `scaled_template_` was made from; it names saved files.
    std::filesystem::path scaled_source_path_;

    // Owned by the widget tree.
    QLabel* template_label_ = nullptr;
    QLabel* template_size_label_ = nullptr;
    QLabel* template_ratio_label_ = nullptr;
    QLabel* screen_resolution_label_ = nullptr;
    QLabel* screen_ratio_label_ = nullptr;
    QLineEdit* target_width_ = nullptr;
    QLineEdit* target_height_ = nullptr;
    QLabel* scale_ratio_label_ = nullptr;
    QLineEdit* manual_width_ = nullptr;
    QLineEdit* manual_height_ = nullptr;
    QComboBox* template_resolution_ = nullptr;  // "1k", "2k", "4k" as item data
    PreviewCanvas* preview_canvas_ = nullptr;
    QLabel* status_label_ = nullptr;
};

}  // namespace template_scaler
