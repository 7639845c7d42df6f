// The start button: the state handed to the detection components and the
// run they start or stop.
#include <QCheckBox>

#include "app/control/std_text.h"
#include "app/detection_components.h"
#include "app/run_start_checks.h"
#include "app/score_plot_widget.h"
#include "app/screen_matcher_gui.h"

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
    state.set_key_slots(state_.key_slots);
    state.use_multithread = state_.use_multithread;
    state.show_preview = widgets_.show_preview_check->isChecked();
    state.show_match_notification = widgets_.show_match_notification_check->isChecked();
}

void ScreenMatcherGUI::toggle_matching() {
    publish_state();
    if (!is_running() &&
        refuse_region_off_desktop(region_texts(), services_,
                                  [this](const QString& text) { set_status(text); })) {
        return;
    }
    const bool was_running = is_running();
    detection_->run_control.toggle_matching();
    if (!was_running && is_running()) {
        detection_->view.clear_run_failure();
        widgets_.score_plot->begin_run();
    }
}

bool ScreenMatcherGUI::is_running() const {
    return detection_->run_control.is_running();
}

}  // namespace app
