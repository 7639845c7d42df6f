// The template row of the control window: the first template, what is
// loaded, and the first steps' guidance while there is none.
#include <QLabel>
#include <QPushButton>

#include "app/control/std_text.h"
#include "app/control/template_control.h"
#include "app/template_guidance.h"
#include "app/template_thumbnail.h"
#include "imaging/template_paths.h"

namespace app {

using std_text::to_q;
using std_text::to_std;

TemplateWidgets TemplateWidgets::of(const ControlLayout& layout) {
    TemplateWidgets widgets;
    widgets.template_label = layout.template_label;
    widgets.template_size_label = layout.template_size_label;
    widgets.template_thumbnail = layout.template_thumbnail;
    widgets.capture_template = layout.capture_template_btn;
    widgets.select_region = layout.select_region_btn;
    widgets.first_template_name = layout.first_template_name_label;
    widgets.rename_first_template = layout.rename_first_template_btn;
    widgets.further_templates_box = layout.further_templates_box;
    return widgets;
}

TemplateControl::TemplateControl(TemplateWidgets widgets, RecordAccess& record,
                                 std::shared_ptr<ui::MessageDialogs> dialogs,
                                 std::filesystem::path preferences_file, Hooks hooks,
                                 QObject* parent)
    : QObject(parent),
      widgets_(widgets),
      record_(record),
      dialogs_(std::move(dialogs)),
      preferences_file_(std::move(preferences_file)),
      hooks_(std::move(hooks)) {
    // Index 0 means the first template. This button is connected once here, while the further
    // templates' buttons are connected whenever show_set builds their rows.
    connect(widgets_.rename_first_template, &QPushButton::clicked, this, [this] { rename(0); });
}

// Leaves path_ alone and forgets any earlier problem. A caller with a reason to report must
// therefore call set_problem after this, or the reason is lost.
void TemplateControl::set_template(std::optional<cv::Mat> image, const QString& file_name) {
    problem_.clear();
    if (!image) {
        // Drops only this object's reference: whoever took the pointer from image() keeps a valid
        // matrix.
        image_.reset();
        // Missing or undecodable: the resolution switch says which in the
        // status text, last.
        widgets_.template_label->setText(QStringLiteral("模板未加载: ") + file_name +
                                         QStringLiteral("  → 点右边“截取模板”制作"));
        widgets_.template_size_label->clear();
        widgets_.template_thumbnail->clear();
        widgets_.template_thumbnail->hide();
        show_guidance();
        return;
    }
    // Each load makes a new const matrix instead of overwriting the old one, so a holder of the
    // earlier pointer never sees its pixels change.
    image_ = std::make_shared<const cv::Mat>(std::move(*image));
    widgets_.template_label->setText(file_name);
    widgets_.template_size_label->setText(
        QStringLiteral("模板尺寸: %1x%2").arg(image_->cols).arg(image_->rows));
    show_template_thumbnail(*image_, widgets_.template_thumbnail);
    // Must follow the assignment of image_, which decides whether the guidance is shown or
    // withdrawn.
    show_guidance();
}

// Replaces the label text that set_template wrote. The file name comes from path_, so set_path has
// to be called with the new file first; the image is not touched.
void TemplateControl::set_problem(const QString& reason) {
    problem_ = reason;
    widgets_.template_label->setText(
        QStringLiteral("模板无法使用: ") +
        to_q(imaging::utf8_file_name(imaging::path_from_utf8(to_std(path_)))) +
        QStringLiteral("（") + reason + QStringLiteral("）  → 点右边“截取模板”重新制作"));
}

// Works out both buttons anew from image_ and the region hook, so it can be called repeatedly and
// in any state. At most one button ends up highlighted.
void TemplateControl::show_guidance() {
    QPushButton* capture = widgets_.capture_template;
    QPushButton* select = widgets_.select_region;
    const QString next_step = QStringLiteral(
        "QPushButton { border: 2px solid #FFFFFF; font-size: 11pt; padding: 4px 14px; }");
    // The region button returns to its plain look first; only the branch for an unusable region
    // changes it again. Without this, an old highlight would survive once a template is loaded.
    select->setStyleSheet(QString());
    select->setToolTip(QStringLiteral("拖动鼠标框出力度条所在的区域"));
    if (image_) {
        capture->setStyleSheet(QString());
        capture->setToolTip(QStringLiteral("重新截取当前分辨率的模板"));
        return;
    }
    // The capture button gets the steps as its tooltip even when the region button is the one
    // highlighted.
    const QString steps = no_template_guidance(hooks_.capture_hotkey());
    capture->setToolTip(steps);
    // Without a template the next step stands out: the region when none was
    // chosen or the chosen one cannot be captured from, else the capture.
    if (hooks_.region_problem()) {
        capture->setStyleSheet(QString());
        select->setStyleSheet(next_step);
        select->setToolTip(steps);
        return;
    }
    // Reached only with no template and a usable region, so capturing is the next step.
    capture->setStyleSheet(next_step);
}

}  // namespace app
