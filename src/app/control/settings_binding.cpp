// What the settings file and the resolution switch hand to the control
// window: the record, the features and the widgets that show a value.
#include <QCheckBox>
#include <QRadioButton>

#include <stdexcept>

#include "app/control/settings_binding.h"
#include "app/control/std_text.h"
#include "imaging/game_resolution.h"
#include "keys/key_catalogue.h"

namespace app {

using std_text::to_q;

// Only pointers are copied, so the layout's widgets must still exist whenever a value is restored.
RestoredWidgets RestoredWidgets::of(const ControlLayout& layout) {
    RestoredWidgets widgets;
    widgets.show_preview = layout.show_preview_check;
    widgets.show_region_preview = layout.show_region_preview_check;
    widgets.show_match_notification = layout.show_match_notification_check;
    widgets.resolution_radios = layout.resolution_radios;
    return widgets;
}

SettingsBinding::SettingsBinding(ControlState& state, RestoredWidgets widgets,
                                 TemplateControl& templates, KeyChooser& keys,
                                 std::function<void(const QString&)> set_status)
    : state_(state),
      widgets_(widgets),
      templates_(templates),
      keys_(keys),
      set_status_(std::move(set_status)) {}

// Takes one settings key per call and passes on only that key's value from the given state. A name
// without a branch here is tried against the key slots and ignored if none matches. A refused key
// identifier leaves as an exception for the caller to handle.
void SettingsBinding::restore(const settings::SettingsKey& key, const settings::SettingsState& r) {
    const std::string& name = key.json_key;
    if (name == "threshold") {
        state_.record.threshold = r.threshold;
        // The entry must follow the record because run_settings publishes the entry's text, not
        // the recorded threshold.
        state_.threshold.set_text(to_q(r.threshold));
    } else if (name == "show_preview") {
        widgets_.show_preview->setChecked(r.show_preview);
    } else if (name == "show_region_preview") {
        // The border itself opens once the region is restored (load_last_config).
        widgets_.show_region_preview->setChecked(r.show_region_preview);
    } else if (name == "show_match_notification") {
        widgets_.show_match_notification->setChecked(r.show_match_notification);
    } else if (name == "selected_resolution") {
        restore_selected_resolution(r.selected_resolution);
    } else {
        restore_slot(name, r);
    }
}

// switch_resolution asks this first, so the resolution must be restored before a switch that is
// meant to load its template and region.
std::string SettingsBinding::selected_resolution() const {
    return state_.record.selected_resolution;
}
void SettingsBinding::set_template_path(const std::string& path) {
    templates_.set_path(to_q(path));
}
void SettingsBinding::set_template(std::optional<cv::Mat> image, const std::string& file_name) {
    templates_.set_template(std::move(image), to_q(file_name));
}
void SettingsBinding::set_template_problem(const std::string& reason) {
    templates_.set_problem(to_q(reason));
}
// Writes the text variable only; copying the value into the record is left to whoever listens to
// that variable.
void SettingsBinding::write_region_text(std::size_t index, const std::string& value) {
    state_.region[index].set_text(to_q(value));
}
void SettingsBinding::set_status(const std::string& text) {
    set_status_(to_q(text));
}

// Puts back the labels that belong to the keys the refused slots still have. It has an effect only
// after restore_slot_display has set a label aside; other slots are untouched, and a repeated call
// writes the same labels.
void SettingsBinding::keep_refused_labels() {
    for (std::size_t slot = 0; slot < settings::KEY_SLOT_COUNT; ++slot) {
        if (kept_labels_[slot]) state_.record.key_slots[slot].display = *kept_labels_[slot];
    }
}

// Builds the three names of each slot from its letter and compares whole names. For the letter d
// these are d_key, d_key_display and use_d_key, so d_key_display is not mistaken for d_key.
void SettingsBinding::restore_slot(const std::string& name, const settings::SettingsState& r) {
    for (std::size_t slot = 0; slot < settings::KEY_SLOT_COUNT; ++slot) {
        const std::string letter(1, settings::KEY_SLOT_LETTERS[slot]);
        const settings::KeySlotSettings& restored = r.key_slots[slot];
        if (name == letter + "_key") {
            restore_slot_key(slot, restored.key);
        } else if (name == letter + "_key_display") {
            restore_slot_display(slot, restored.display);
        } else if (name == "use_" + letter + "_key") {
            restore_slot_enabled(slot, restored.enabled);
        }
    }
}

void SettingsBinding::restore_slot_key(std::size_t slot, const std::string& key) {
    // A key the catalogue does not know could never be pressed or
    // released: refused, the slot keeps its key and that key's label.
    const auto parts = keys::split_key_identifier(key);
    // The catalogue is asked only when the identifier could be split, since the parts do not exist
    // otherwise.
    if (!parts || !keys::find_catalogue_key(parts->area, parts->key)) {
        // Marked before the throw, because the slot's label is restored in a separate call that
        // has no other way to know of the refusal.
        refused_slots_[slot] = true;
        throw std::runtime_error(std::string(1, settings::KEY_SLOT_LETTERS[slot]) +
                                 "_key 不是已知的按键: " + key);
    }
    // The row is not redrawn here; restoring the label or the tick does that.
    state_.record.key_slots[slot].key = key;
}

// Relies on the slot's key being restored first. If the label came before a refused key, the
// file's label would already stand beside the key the slot kept.
void SettingsBinding::restore_slot_display(std::size_t slot, const std::string& display) {
    if (refused_slots_[slot]) {
        // Only the first label is kept, so a second restore cannot replace it with one written to
        // the record in between.
        if (!kept_labels_[slot]) kept_labels_[slot] = state_.record.key_slots[slot].display;
        return;
    }
    state_.record.key_slots[slot].display = display;
    // Comes after the write because show_slot displays what the record holds.
    keys_.show_slot(slot);
}

void SettingsBinding::restore_slot_enabled(std::size_t slot, bool on) {
    state_.record.key_slots[slot].enabled = on;
    keys_.show_slot(slot);
}

// The record takes the identifier as read, even an unknown one. In that case no row matches and
// each radio is given false.
void SettingsBinding::restore_selected_resolution(const std::string& resolution) {
    state_.record.selected_resolution = resolution;
    const auto known = imaging::game_resolution(resolution);
    for (const imaging::GameResolution& row : imaging::GAME_RESOLUTIONS) {
        // Radios are found by the row's index, not by the loop's position, so the order of the
        // table does not matter.
        widgets_.resolution_radios[row.index]->setChecked(known && known->id == row.id);
    }
}

}  // namespace app
