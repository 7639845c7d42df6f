#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include <QString>

#include "app/control/control_layout.h"
#include "app/control/control_state.h"
#include "app/control/key_chooser.h"
#include "app/control/resolution_switch.h"
#include "app/control/template_control.h"
#include "settings/settings_operations.h"

class QCheckBox;
class QRadioButton;

namespace app {

// The widgets the restore shows a value in that no feature owns.
struct RestoredWidgets {
    QCheckBox* show_preview = nullptr;
    QCheckBox* show_region_preview = nullptr;
    QCheckBox* show_match_notification = nullptr;
    std::array<QRadioButton*, imaging::GAME_RESOLUTIONS.size()> resolution_radios{};

    static RestoredWidgets of(const ControlLayout& layout);
};

// Hands what the settings file holds to the window's record, its features and
// its widgets, one key at a time (the restore), and what the resolution
// switch loaded to the templates and the region texts. GUI thread only.
class SettingsBinding : public settings::RestoreTarget, public ResolutionTarget {
  public:
    SettingsBinding(ControlState& state, RestoredWidgets widgets, TemplateControl& templates,
                    KeyChooser& keys, std::function<void(const QString&)> set_status);

    // The restore fills the record (load_last_config writes each key that
    // this accepts); a key the window shows goes to its widgets here. The
    // others need nothing: the record is their one home.
    void restore(const settings::SettingsKey& key, const settings::SettingsState& r) override;

    // The resolution switch.
    std::string selected_resolution() const override;
    void set_template_path(const std::string& path) override;
    void set_template(std::optional<cv::Mat> image, const std::string& file_name) override;
    void set_template_problem(const std::string& reason) override;
    void write_region_text(std::size_t index, const std::string& value) override;
    void set_status(const std::string& text) override;

    // The record's labels of the slots whose key was refused: the restore
    // hands the file's label on to the record all the same, so it is put
    // back once the restore is done (the label must stay its key's).
    void keep_refused_labels();

  private:
    // The slot keys ("w_key", "w_key_display", "use_w_key", ...).
    void restore_slot(const std::string& name, const settings::SettingsState& r);
    void restore_slot_key(std::size_t slot, const std::string& key);
    void restore_slot_display(std::size_t slot, const std::string& display);
    void restore_slot_enabled(std::size_t slot, bool on);
    void restore_selected_resolution(const std::string& resolution);

    ControlState& state_;
    RestoredWidgets widgets_;
    TemplateControl& templates_;
    KeyChooser& keys_;
    std::function<void(const QString&)> set_status_;
    std::array<bool, settings::KEY_SLOT_COUNT> refused_slots_{};
    std::array<std::optional<std::string>, settings::KEY_SLOT_COUNT> kept_labels_{};
};

}  // namespace app
