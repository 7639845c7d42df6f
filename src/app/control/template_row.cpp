// The template row of the control window: what is loaded, and the capture
// that makes a new template from frozen frames.
#include <QLabel>
#include <QPushButton>

#include "app/control/std_text.h"
#include "app/detection_components.h"
#include "app/run_start_checks.h"
#include "app/screen_matcher_gui.h"
#include "app/template_capture.h"
#include "app/template_guidance.h"
#include "app/template_thumbnail.h"
#include "detection/run/validation.h"
#include "settings/template_paths.h"

namespace app {

using std_text::to_q;
using std_text::to_std;

void ScreenMatcherGUI::create_template_capture() {
    TemplateCapture::Hooks hooks;
    hooks.set_status = [this](const QString& text) { set_status(text); };
    hooks.resolution = [this] { return state_.record.selected_resolution; };
    hooks.target_path = [this]() -> std::optional<std::string> {
        try {
            return settings::template_path_for(to_std(last_config_file_),
                                               state_.record.selected_resolution);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    hooks.use_template = [this](const std::string& path, const cv::Mat& image) {
        state_.template_path = to_q(path);
        set_template(image.clone(), to_q(settings::utf8_file_name(settings::path_from_utf8(path))));
        publish_state();
    };
    hooks.add_template = [this](const QString& name, const cv::Mat& image,
                                const QString& threshold) {
        return add_further_template(name, image, threshold);
    };
    hooks.current_template = [this] { return state_.template_image; };
    hooks.region_problem = [this] { return capture_region_problem(); };
    hooks.apply_threshold = [this](const QString& text) {
        state_.threshold.set_text(text);
        set_status(QStringLiteral("已使用建议阈值: ") + text);
    };
    template_capture_ = new TemplateCapture(
        detection_->state, services_.open_screen_grabber, detection_->clock,
        [this] { return is_running(); }, detection_->key_hook(), services_.dialogs,
        std::move(hooks), this);
    const ControlLayout& w = widgets_;
    connect(w.capture_template_btn, &QPushButton::clicked, this,
            [this] { template_capture_->toggle(); });
    connect(w.cancel_capture_btn, &QPushButton::clicked, this,
            [this] { template_capture_->disarm(); });
    connect(w.rename_first_template_btn, &QPushButton::clicked, this,
            [this] { rename_template(0); });
    connect(template_capture_, &TemplateCapture::state_changed, this, [this] {
        const bool armed = template_capture_->armed();
        widgets_.capture_template_btn->setText(
            armed ? QStringLiteral("冻结画面 (%1)").arg(template_capture_->hotkey_text())
                  : QStringLiteral("截取模板"));
        widgets_.cancel_capture_btn->setVisible(armed);
    });
}

std::optional<QString> ScreenMatcherGUI::capture_region_problem() const {
    if (current_region_choice() == RegionChoice::Unset) return unset_region_capture_refusal();
    if (const auto fault = detection::region_fault(settings_state().region)) {
        return QStringLiteral("检测区域设置无效（") + to_q(*fault) +
               QStringLiteral("）。\n请先点“鼠标选择区域”重新框选，再截取模板。");
    }
    if (const auto outside = region_outside_desktop(region_texts(), services_)) {
        return *outside + QStringLiteral("\n请先点“鼠标选择区域”重新框选，再截取模板。");
    }
    return std::nullopt;
}

void ScreenMatcherGUI::set_template(std::optional<cv::Mat> image, const QString& file_name) {
    state_.template_problem.clear();
    if (!image) {
        state_.template_image.reset();
        // Missing or undecodable: the resolution switch says which in the
        // status text, last.
        widgets_.template_label->setText(QStringLiteral("模板未加载: ") + file_name +
                                         QStringLiteral("  → 点右边“截取模板”制作"));
        widgets_.template_size_label->clear();
        widgets_.template_thumbnail->clear();
        widgets_.template_thumbnail->hide();
        show_template_guidance();
        return;
    }
    state_.template_image = std::make_shared<const cv::Mat>(std::move(*image));
    widgets_.template_label->setText(file_name);
    widgets_.template_size_label->setText(QStringLiteral("模板尺寸: %1x%2")
                                              .arg(state_.template_image->cols)
                                              .arg(state_.template_image->rows));
    show_template_thumbnail(*state_.template_image, widgets_.template_thumbnail);
    show_template_guidance();
}

void ScreenMatcherGUI::show_template_guidance() {
    QPushButton* capture = widgets_.capture_template_btn;
    QPushButton* select = widgets_.select_region_btn;
    const QString next_step = QStringLiteral(
        "QPushButton { border: 2px solid #FFFFFF; font-size: 11pt; padding: 4px 14px; }");
    select->setStyleSheet(QString());
    select->setToolTip(QStringLiteral("拖动鼠标框出力度条所在的区域"));
    if (state_.template_image) {
        capture->setStyleSheet(QString());
        capture->setToolTip(QStringLiteral("重新截取当前分辨率的模板"));
        return;
    }
    const QString steps = no_template_guidance(template_capture_ ? template_capture_->hotkey_text()
                                                                 : QStringLiteral("F8"));
    capture->setToolTip(steps);
    // Without a template the next step stands out: the region when none was
    // chosen or the chosen one cannot be captured from, else the capture.
    if (capture_region_problem()) {
        capture->setStyleSheet(QString());
        select->setStyleSheet(next_step);
        select->setToolTip(steps);
        return;
    }
    capture->setStyleSheet(next_step);
}

RegionChoice ScreenMatcherGUI::current_region_choice() const {
    return region_choice(state_.region[0].text(), state_.region[1].text(), state_.region[2].text(),
                         state_.region[3].text());
}

}  // namespace app
