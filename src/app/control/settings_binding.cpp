// The settings file and the control window: the restore at start, the
// resolution switch, and the saves.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>

#include <array>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/control/resolution_switch.h"
#include "app/control/std_text.h"
#include "app/scaled_template_offer.h"
#include "app/screen_matcher_gui.h"
#include "app/template_guidance.h"
#include "app/threshold_steps.h"
#include "common/console.h"
#include "detection/run/validation.h"
#include "imaging/game_resolution.h"
#include "imaging/template_files.h"
#include "keys/key_catalogue.h"
#include "settings/preferences.h"
#include "settings/settings_file.h"
#include "settings/settings_operations.h"
#include "settings/template_paths.h"

namespace app {

using std_text::to_q;
using std_text::to_std;

// Hands what the settings file holds to the state and the widgets, one field
// write at a time.
class ScreenMatcherGUI::SettingsBinding : public settings::RestoreTarget, public ResolutionTarget {
  public:
    explicit SettingsBinding(ScreenMatcherGUI& gui) : gui_(gui) {}

    // The restore fills the window's record (load_last_config writes each
    // key that this accepts); a key the window shows goes to its widgets
    // here. The others need nothing: the record is their one home.
    void restore(const settings::SettingsKey& key, const settings::SettingsState& r) override {
        const std::string& name = key.json_key;
        if (name == "threshold") {
            gui_.state_.record.threshold = r.threshold;
            gui_.state_.threshold.set_text(to_q(r.threshold));
        } else if (name == "show_preview") {
            gui_.widgets_.show_preview_check->setChecked(r.show_preview);
        } else if (name == "show_region_preview") {
            // The border itself opens once the region is restored (load_last_config).
            gui_.widgets_.show_region_preview_check->setChecked(r.show_region_preview);
        } else if (name == "show_match_notification") {
            gui_.widgets_.show_match_notification_check->setChecked(r.show_match_notification);
        } else if (name == "selected_resolution") {
            restore_selected_resolution(r.selected_resolution);
        } else {
            restore_slot(name, r);
        }
    }

    // The resolution switch.
    std::string selected_resolution() const override {
        return gui_.state_.record.selected_resolution;
    }
    void set_template_path(const std::string& path) override {
        gui_.template_->set_path(to_q(path));
    }
    void set_template(std::optional<cv::Mat> image, const std::string& file_name) override {
        gui_.template_->set_template(std::move(image), to_q(file_name));
    }
    void set_template_problem(const std::string& reason) override {
        gui_.template_->set_problem(to_q(reason));
    }
    void write_region_text(std::size_t index, const std::string& value) override {
        gui_.state_.region[index].set_text(to_q(value));
    }
    void set_status(const std::string& text) override { gui_.set_status(to_q(text)); }

    // The record's labels of the slots whose key was refused: the restore
    // hands the file's label on to the record all the same, so it is put
    // back once the restore is done (the label must stay its key's).
    void keep_refused_labels() {
        for (std::size_t slot = 0; slot < settings::KEY_SLOT_COUNT; ++slot) {
            if (kept_labels_[slot])
                gui_.state_.record.key_slots[slot].display = *kept_labels_[slot];
        }
    }

  private:
    // The slot keys ("w_key", "w_key_display", "use_w_key", ...).
    void restore_slot(const std::string& name, const settings::SettingsState& r) {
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
    void restore_slot_key(std::size_t slot, const std::string& key) {
        // A key the catalogue does not know could never be pressed or
        // released: refused, the slot keeps its key and that key's label.
        const auto parts = keys::split_key_identifier(key);
        if (!parts || !keys::find_catalogue_key(parts->area, parts->key)) {
            refused_slots_[slot] = true;
            throw std::runtime_error(std::string(1, settings::KEY_SLOT_LETTERS[slot]) +
                                     "_key 不是已知的按键: " + key);
        }
        gui_.state_.record.key_slots[slot].key = key;
    }
    void restore_slot_display(std::size_t slot, const std::string& display) {
        if (refused_slots_[slot]) {
            if (!kept_labels_[slot])
                kept_labels_[slot] = gui_.state_.record.key_slots[slot].display;
            return;
        }
        gui_.state_.record.key_slots[slot].display = display;
        gui_.key_chooser_->show_slot(slot);
    }
    void restore_slot_enabled(std::size_t slot, bool on) {
        gui_.state_.record.key_slots[slot].enabled = on;
        gui_.key_chooser_->show_slot(slot);
    }
    void restore_selected_resolution(const std::string& resolution) {
        gui_.state_.record.selected_resolution = resolution;
        const auto known = imaging::game_resolution(resolution);
        for (const imaging::GameResolution& row : imaging::GAME_RESOLUTIONS) {
            gui_.widgets_.resolution_radios[row.index]->setChecked(known && known->id == row.id);
        }
    }

    ScreenMatcherGUI& gui_;
    std::array<bool, settings::KEY_SLOT_COUNT> refused_slots_{};
    std::array<std::optional<std::string>, settings::KEY_SLOT_COUNT> kept_labels_{};
};

settings::SettingsState ScreenMatcherGUI::settings_state() const {
    settings::SettingsState state = state_.record;
    // A value the entry shows in red never reaches the file: the valid one that
    // is there stays, and comes back at the next start.
    const std::string threshold = to_std(state_.threshold.text());
    if (is_valid_threshold(threshold)) state.threshold = threshold;
    return state;
}

void ScreenMatcherGUI::save_config(settings::SaveReason reason) {
    const settings::SettingsState state = settings_state();
    const settings::SaveResult result = settings::save_config(
        state, to_std(last_config_file_), reason, common::stdout_console(),
        keep_old_config_ ? settings::KeepOldFile::Always : settings::KeepOldFile::IfUnparsable);
    if (result.written) {
        keep_old_config_ = false;
        state_.record.threshold = state.threshold;
        const bool had_failure = !save_failure_.isEmpty();
        save_failure_.clear();
        if (result.backup_message) {
            // Below what the status said: the start's own findings (which
            // entries were refused, why the template cannot be used) stay.
            const QString current = widgets_.status_label->text();
            set_status(current.isEmpty() ? to_q(*result.backup_message)
                                         : current + "\n" + to_q(*result.backup_message));
        } else if (had_failure) {
            set_status(QString::fromUtf8("配置已保存"));
        }
        return;
    }
    const QString current = widgets_.status_label->text();
    const QString previous_failure = save_failure_;
    save_failure_ = QString::fromUtf8("保存配置失败: ") + to_q(result.error.value_or(""));
    // The status text without an earlier failure line, then the new one.
    QString base = current;
    if (!previous_failure.isEmpty() && base.endsWith("\n" + previous_failure)) {
        base.chop(previous_failure.size() + 1);
    }
    set_status(base);
}

void ScreenMatcherGUI::auto_save_config() {
    save_config(settings::SaveReason::Automatic);
}

void ScreenMatcherGUI::save_last_config() {
    save_config(settings::SaveReason::Closing);
}

namespace {

// The status after a restore that left something out.
QString restore_status(const settings::RestoreResult& restored) {
    if (restored.file_error) {
        return QString::fromUtf8("配置文件无法读取（") +
               to_q(restored.file_problem.value_or("无法读取")) +
               QString::fromUtf8("），已使用默认设置；详情见控制台");
    }
    std::string keys;
    for (const std::string& key : restored.skipped_keys) {
        keys += (keys.empty() ? "" : ", ") + key;
    }
    return QString::fromUtf8("配置文件中以下项无效，已使用默认值: ") + to_q(keys) +
           QString::fromUtf8("；保存前原文件将备份为 .bad");
}

}  // namespace

void ScreenMatcherGUI::load_last_config() {
    // What writes killed in an earlier run left: temporary and partial files
    // and empty backups (never a file that could be the only copy).
    settings::remove_stale_temporaries(to_std(last_config_file_));
    settings::remove_stale_temporaries(preferences_file());
    imaging::remove_template_leftovers("model");
    SettingsBinding binding(*this);
    const settings::RestoreResult restored = settings::load_last_config(
        to_std(last_config_file_), state_.record, binding, common::stdout_console());
    binding.keep_refused_labels();
    // Also without a file, or with one that did not read: the template of the
    // resolution (restored or default) loads, so a first start says where the
    // template is expected.
    switch_resolution();
    if (!restored.complete()) {
        // A file that did not parse is kept aside by the save itself; one with
        // skipped values is kept whole before the first save replaces it.
        keep_old_config_ = !restored.skipped_keys.empty();
        const QString after_switch = widgets_.status_label->text();
        set_status(restore_status(restored) + "\n" + after_switch);
    }
    // A region the file holds but no run could use is said now, not only at
    // the start click.
    if (const auto fault = detection::region_fault(settings_state().region)) {
        set_status(QStringLiteral("检测区域设置无效（") + to_q(*fault) +
                   QStringLiteral("），请点“鼠标选择区域”重新框选\n") +
                   widgets_.status_label->text());
    }
    // The preferences the player edits by hand: a problem is named and the
    // file kept aside before anything writes over it.
    const settings::PreferencesCheck preferences =
        settings::check_preferences_file(preferences_file());
    if (!preferences.clean()) {
        const std::string line =
            settings::preferences_problem_text(preferences, preferences_file());
        common::stdout_console().print_line(line);
        set_status(to_q(line) + "\n" + widgets_.status_label->text());
    }
    publish_state();
    // A restored tick means the border is wanted: show it around the restored
    // region (the region is written last by the resolution switch).
    if (widgets_.show_region_preview_check->isChecked()) {
        show_region_border();
    }
}

void ScreenMatcherGUI::update_resolution() {
    switch_resolution();
    publish_state();
}

void ScreenMatcherGUI::switch_resolution() {
    SettingsBinding binding(*this);
    app::switch_resolution(to_std(last_config_file_), binding);
    template_->load_set();
    if (!template_->image()) {
        // Whatever went wrong, the way on is the same: make a template.
        set_status(widgets_.status_label->text() + QLatin1Char('\n') +
                   no_template_status_hint(region_->choice()));
    }
    template_->show_guidance();
}

void ScreenMatcherGUI::offer_scaled_template() {
    if (template_->image()) return;
    const auto made = offer_template_from_1k(to_std(last_config_file_),
                                             state_.record.selected_resolution, *services_.dialogs);
    if (!made) return;
    QString status = *made;
    try {
        // The set's further templates are made along with the first.
        const int further =
            scale_template_set_from_1k(preferences_file(), state_.record.selected_resolution);
        if (further > 0) status += QStringLiteral("，另生成%1个模板").arg(further);
    } catch (const std::exception& e) {
        status += QStringLiteral("；生成其他模板失败: ") + QString::fromStdString(e.what());
    }
    update_resolution();  // loads the new files as the template set
    set_status(status);
}

}  // namespace app
