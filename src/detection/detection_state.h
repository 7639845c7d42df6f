#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "detection/frame_sink.h"
#include "detection/template_set.h"
#include "keys/key_reaction.h"
#include "settings/settings_state.h"
#include "settings/threshold.h"

namespace detection {

// The part of the application state that detection reads, as thread-safe
// copies. The GUI thread owns the real values and publishes each change here;
// run control (GUI thread) and the detection threads read from here only.
// The settings record and the template set are each replaced as a whole: a reader keeps the image
// that it took for as long as it needs it, and nobody changes a published image in place.
class DetectionState final : public keys::KeySlotSource {
  public:
    DetectionState() = default;
    DetectionState(const DetectionState&) = delete;
    DetectionState& operator=(const DetectionState&) = delete;
    DetectionState(DetectionState&&) = delete;
    DetectionState& operator=(DetectionState&&) = delete;
    ~DetectionState() override = default;

    // The settings record as the control window last published it, replaced
    // whole on every change: a reader keeps one consistent record for as long
    // as it holds the pointer. Never nullptr (the defaults of a fresh start
    // until the first publication).
    void publish_settings(settings::SettingsState record);
    std::shared_ptr<const settings::SettingsState> settings() const;
    // The threshold the workers use: the last published threshold text that
    // read as a number from 0.1 to 1.0. A text that stops being one during a
    // run (the player is typing) leaves the run on the last valid threshold;
    // before any valid text, the default (settings::Threshold::fresh_start()).
    double usable_threshold() const;

    // The first template's file, as the status and the start refusal name it.
    void set_template_path(std::string path);
    std::string template_path() const;

    // nullptr: no template image loaded.
    void set_template(std::shared_ptr<const cv::Mat> image);
    std::shared_ptr<const cv::Mat> current_template() const;

    // The name of the first template and the further templates of the
    // resolution (those that loaded). With set_template they make the set.
    void set_further_templates(std::string first_name, std::vector<NamedTemplate> further);
    // The set every frame is decided against: the first template, then the
    // further ones. nullptr while no first template is loaded. Replaced whole
    // when any part changes, so one reference stays one consistent set.
    std::shared_ptr<const TemplateSet> template_set() const;

    // The tap of template capture, or nullptr. Read once per grabbed frame.
    void set_frame_sink(std::shared_ptr<FrameSink> sink);
    std::shared_ptr<FrameSink> frame_sink() const;

    std::array<settings::KeySlotSettings, settings::KEY_SLOT_COUNT> read_key_slots() const override;

    // A window of the program is the active one (the user looks at it, not at
    // the game). Published by the GUI when the application's state changes.
    std::atomic<bool> program_in_front{false};

    // How far below the threshold a run's decisions know the scores exactly:
    // the near misses (matching::EXACT_SCORE_BAND) while the player looks at
    // them in the tuning window; otherwise only the threshold's neighbourhood
    // (matching::NARROW_SCORE_BAND), which proves most frames far below at a
    // fraction of the cost. Read for every frame. The engine alone keeps every
    // near miss; the control window narrows it.
    enum class ScoreDetail { NearMisses, NearThreshold };
    std::atomic<ScoreDetail> score_detail{ScoreDetail::NearMisses};
    double score_band() const;

  private:
    // Under mutex_.
    void rebuild_template_set();

    mutable std::mutex mutex_;
    std::shared_ptr<const settings::SettingsState> settings_ =
        std::make_shared<const settings::SettingsState>();
    double usable_threshold_ = settings::Threshold::fresh_start().value();
    std::string template_path_;
    std::shared_ptr<const cv::Mat> template_;
    std::string first_template_name_;
    std::vector<NamedTemplate> further_templates_;
    std::shared_ptr<const TemplateSet> template_set_;
    std::shared_ptr<FrameSink> frame_sink_;
};

// Publishes the current record with the change `edit` makes to a copy of it
// (a state set up by hand: tools, benchmarks, tests).
template <typename Edit>
void edit_settings(DetectionState& state, Edit edit) {
    settings::SettingsState record = *state.settings();
    edit(record);
    state.publish_settings(std::move(record));
}

}  // namespace detection
