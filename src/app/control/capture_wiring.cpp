// The template capture of the control window: what its hooks read and hand
// to the templates, and the capture buttons.
#include <QLabel>
#include <QPushButton>

#include "app/control/std_text.h"
#include "app/detection_components.h"
#include "app/screen_matcher_gui.h"
#include "app/template_capture.h"
#include "settings/configured_template_path.h"

namespace app {

using std_text::to_q;
using std_text::to_std;

// The hooks capture this and read the window's members when called, so they see the resolution,
// file and template of that moment. detection_, services_ and widgets_ are used directly here and
// must be set before this runs; template_ and region_ are reached only inside the hooks.
void ScreenMatcherGUI::create_template_capture() {
    TemplateCapture::Hooks hooks;
    hooks.set_status = [this](const QString& text) { set_status(text); };
    hooks.resolution = [this] { return state_.record.selected_resolution; };
    // The path depends on both the settings file and the resolution, so it is worked out on each
    // call. A standard exception ends here and becomes an empty optional.
    hooks.target_path = [this]() -> std::optional<std::string> {
        try {
            return settings::template_path_for(to_std(last_config_file_),
                                               state_.record.selected_resolution);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    hooks.use_template = [this](const std::string& path, const cv::Mat& image) {
        template_->set_path(to_q(path));
        // A cv::Mat copy shares its pixels, so the clone gives the template a buffer that later
        // writes to the captured image cannot change. Publishing comes after both path and image
        // are set.
        template_->set_template(image.clone(),
                                to_q(settings::utf8_file_name(settings::path_from_utf8(path))));
        publish_state();
    };
    hooks.add_template = [this](const QString& name, const cv::Mat& image,
                                const QString& threshold) {
        return template_->add_further(name, image, threshold);
    };
    hooks.current_template = [this] { return template_->image(); };
    hooks.region_problem = [this] { return region_->capture_problem(); };
    hooks.apply_threshold = [this](const QString& text) {
        // Setting the live text, not the record, lets its observers handle the suggestion like a
        // typed value.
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
    // Both buttons follow the armed state here, so the click handlers need not touch them. With a
    // hotkey text of F8, arming gives "冻结画面 (F8)" and shows the cancel button. Before the first
    // signal the look comes from create_control_layout, which sets the same idle text and hides
    // the cancel button.
    connect(template_capture_, &TemplateCapture::state_changed, this, [this] {
        const bool armed = template_capture_->armed();
        widgets_.capture_template_btn->setText(
            armed ? QStringLiteral("冻结画面 (%1)").arg(template_capture_->hotkey_text())
                  : QStringLiteral("截取模板"));
        widgets_.cancel_capture_btn->setVisible(armed);
    });
}

}  // namespace app
