// The start button: the state handed to the detection components and the
// run they start or stop.
#include <QCheckBox>

#include "app/control/std_text.h"
#include "app/detection_components.h"
#include "app/run_start_checks.h"
#include "app/score_plot_widget.h"
#include "app/screen_matcher_gui.h"
#include "app/template_capture.h"
#include "app/template_guidance.h"
#include "app/threshold_steps.h"
#include "common/console.h"
#include "detection/run/validation.h"
#include "ui/message_dialogs.h"

namespace app {

using std_text::to_std;

void ScreenMatcherGUI::publish_state() {
    detection::DetectionState& state = detection_->state;
    state.set_threshold(to_std(state_.threshold.text()));
    state.set_region(
        settings::RegionTexts{to_std(state_.region[0].text()), to_std(state_.region[1].text()),
                              to_std(state_.region[2].text()), to_std(state_.region[3].text())});
    state.set_key_interval(to_std(state_.key_interval));
    state.set_thread_count(to_std(state_.thread_count));
    state.set_template_path(to_std(state_.template_path));
    state.set_template(state_.template_image);
    publish_template_set();
    state.set_key_slots(state_.key_slots);
    state.use_multithread = state_.use_multithread;
    state.show_preview = widgets_.show_preview_check->isChecked();
    state.show_match_notification = widgets_.show_match_notification_check->isChecked();
}

void ScreenMatcherGUI::toggle_matching() {
    publish_state();
    if (!is_running() && refuse_start()) return;
    const bool was_running = is_running();
    detection_->run_control.toggle_matching();
    if (!was_running && is_running()) {
        detection_->view.clear_run_failure();
        widgets_.score_plot->begin_run();
    }
}

bool ScreenMatcherGUI::refuse_start() {
    // A refused start says why in a dialog and leaves the status text as it
    // was: the status keeps saying what the window knew before the click.
    if (!state_.template_image) {
        const QString path =
            state_.template_path.isEmpty() ? QStringLiteral("未选择") : state_.template_path;
        const QString text =
            no_template_refusal(state_.template_problem.isEmpty()
                                    ? path
                                    : path + QStringLiteral("：") + state_.template_problem,
                                template_capture_->hotkey_text());
        common::stdout_console().print_line(to_std(text.section(QLatin1Char('\n'), 0, 0)));
        if (services_.dialogs) services_.dialogs->show_error(QStringLiteral("输入错误"), text);
        return true;
    }
    if (!is_valid_threshold(to_std(state_.threshold.text()))) {
        const QString text = QStringLiteral("阈值必须在0.1到1.0之间");
        common::stdout_console().print_line(to_std(text));
        if (services_.dialogs) services_.dialogs->show_error(QStringLiteral("输入错误"), text);
        return true;
    }
    // The other values no run can use (region, key interval), in the run's
    // own words, before the status could say that a run starts.
    if (const auto fault = detection::input_fault(detection_->state)) {
        const QString text = to_q(*fault);
        common::stdout_console().print_line(*fault);
        if (services_.dialogs) services_.dialogs->show_error(QStringLiteral("输入错误"), text);
        return true;
    }
    return refuse_region_off_desktop(region_texts(), services_,
                                     [this](const QString& text) { set_status(text); });
}

bool ScreenMatcherGUI::is_running() const {
    return detection_->run_control.is_running();
}

}  // namespace app
