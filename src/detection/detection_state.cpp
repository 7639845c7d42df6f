#include "detection/detection_state.h"

#include <optional>
#include <utility>

#include "matching/template_search.h"
#include "settings/threshold.h"

namespace detection {

namespace {
template <typename T>
void store(std::mutex& mutex, T& field, T value) {
    const std::lock_guard lock(mutex);
    field = std::move(value);
}
template <typename T>
T load(std::mutex& mutex, const T& field) {
    const std::lock_guard lock(mutex);
    return field;
}
}  // namespace

void DetectionState::publish_settings(settings::SettingsState record) {
    const std::optional<settings::Threshold> threshold =
        settings::Threshold::of_text(record.threshold);
    auto published = std::make_shared<const settings::SettingsState>(std::move(record));
    const std::lock_guard lock(mutex_);
    if (threshold) usable_threshold_ = threshold->value();
    settings_ = std::move(published);
}

std::shared_ptr<const settings::SettingsState> DetectionState::settings() const {
    return load(mutex_, settings_);
}

double DetectionState::usable_threshold() const {
    const std::lock_guard lock(mutex_);
    return usable_threshold_;
}

double DetectionState::score_band() const {
    return score_detail.load() == ScoreDetail::NearMisses ? matching::EXACT_SCORE_BAND
                                                          : matching::NARROW_SCORE_BAND;
}

void DetectionState::set_template_path(std::string path) {
    store(mutex_, template_path_, std::move(path));
}
std::string DetectionState::template_path() const {
    return load(mutex_, template_path_);
}

void DetectionState::set_template(std::shared_ptr<const cv::Mat> image) {
    const std::lock_guard lock(mutex_);
    template_ = std::move(image);
    rebuild_template_set();
}

void DetectionState::set_further_templates(std::string first_name,
                                           std::vector<NamedTemplate> further) {
    const std::lock_guard lock(mutex_);
    first_template_name_ = std::move(first_name);
    further_templates_ = std::move(further);
    rebuild_template_set();
}

std::shared_ptr<const TemplateSet> DetectionState::template_set() const {
    return load(mutex_, template_set_);
}

void DetectionState::rebuild_template_set() {
    if (!template_) {
        template_set_ = nullptr;
        return;
    }
    auto set = std::make_shared<TemplateSet>();
    // The first template reacts at the run's threshold: none of its own.
    set->push_back({first_template_name_, template_, std::nullopt});
    set->insert(set->end(), further_templates_.begin(), further_templates_.end());
    template_set_ = std::move(set);
}
std::shared_ptr<const cv::Mat> DetectionState::current_template() const {
    return load(mutex_, template_);
}

std::array<settings::KeySlotSettings, settings::KEY_SLOT_COUNT> DetectionState::read_key_slots()
    const {
    return settings()->key_slots;
}

void DetectionState::set_frame_sink(std::shared_ptr<FrameSink> sink) {
    const std::lock_guard lock(mutex_);
    frame_sink_ = std::move(sink);
}

std::shared_ptr<FrameSink> DetectionState::frame_sink() const {
    const std::lock_guard lock(mutex_);
    return frame_sink_;
}

}  // namespace detection
