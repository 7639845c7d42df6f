// What the control window publishes to the detection threads: the settings
// record, whole, and the templates of the resolution.
#include "app/control/std_text.h"
#include "app/detection_components.h"
#include "app/screen_matcher_gui.h"
#include "detection/template_set.h"
#include "settings/threshold.h"

namespace app {

using std_text::to_std;

settings::SettingsState ScreenMatcherGUI::run_settings() const {
    settings::SettingsState record = settings_state();
    // The run sees the entry as typed: its own check refuses a start on a text
    // that is no threshold, and a running one keeps its last valid threshold
    // while the player types.
    record.threshold = to_std(state_.threshold.text());
    return record;
}

void ScreenMatcherGUI::publish_settings() {
    detection_->state.publish_settings(run_settings());
}

void ScreenMatcherGUI::publish_state() {
    detection::DetectionState& state = detection_->state;
    publish_settings();
    state.set_template_path(to_std(template_->path()));
    state.set_template(template_->image());
    publish_template_set();
}

void ScreenMatcherGUI::publish_template_set() {
    const LoadedTemplateSet& set = template_->set();
    std::vector<detection::NamedTemplate> further;
    for (const LoadedFurtherTemplate& templ : set.further) {
        if (!templ.image) continue;
        // Without a usable threshold of its own, the template reacts at the first's.
        const std::optional<settings::Threshold> own =
            settings::Threshold::of_text(templ.entry.threshold);
        further.push_back({templ.entry.name, templ.image,
                           own ? std::optional<double>(own->value()) : std::nullopt});
    }
    detection_->state.set_further_templates(first_template_name(set.preferences),
                                            std::move(further));
}

RunToggleResult ScreenMatcherGUI::toggle_matching() {
    return start_->toggle_matching();
}

bool ScreenMatcherGUI::is_running() const {
    return detection_->run_control.is_running();
}

}  // namespace app
