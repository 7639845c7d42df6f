// The control window's settings operations: the restore at start, the
// resolution switch, and the saves (the binding, settings_binding.h, hands
// the values on).
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>

#include <array>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/control/resolution_switch.h"
#include "app/control/settings_binding.h"
#include "app/control/std_text.h"
#include "app/scaled_template_offer.h"
#include "app/screen_matcher_gui.h"
#include "app/template_guidance.h"
#include "common/console.h"
#include "detection/run/validation.h"
#include "imaging/game_resolution.h"
#include "imaging/template_files.h"
#include "keys/key_catalogue.h"
#include "settings/configured_template_path.h"
#include "settings/preferences.h"
#include "settings/settings_file.h"
#include "settings/settings_operations.h"

namespace app {

using std_text::to_q;
using std_text::to_std;

settings::SettingsState ScreenMatcherGUI::settings_state() const {
    settings::SettingsState state = state_.record;
    // A value the entry shows in red never reaches the file: the valid one that
    // is there stays, and comes back at the next start.
    state.threshold = to_std(threshold_->first_text());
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
    SettingsBinding binding(state_, RestoredWidgets::of(widgets_), *template_, *key_chooser_,
                            [this](const QString& text) { set_status(text); });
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
    SettingsBinding binding(state_, RestoredWidgets::of(widgets_), *template_, *key_chooser_,
                            [this](const QString& text) { set_status(text); });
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
