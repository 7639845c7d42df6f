// The start button: the state handed to the detection components and the
// run they start or stop.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>

#include "app/control/std_text.h"
#include "app/detection_components.h"
#include "app/run_start_checks.h"
#include "app/score_plot_widget.h"
#include "app/screen_matcher_gui.h"
#include "app/template_capture.h"
#include "app/template_guidance.h"
#include "app/threshold_debug_window.h"
#include "app/threshold_steps.h"
#include "common/console.h"
#include "detection/run/validation.h"
#include "settings/preferences.h"
#include "settings/threshold.h"
#include "ui/message_dialogs.h"
#include "ui/theme.h"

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

RunToggleResult ScreenMatcherGUI::toggle_matching() {
    publish_state();
    if (!is_running()) {
        if (auto refusal = start_refusal()) return {RunToggle::Refused, std::move(*refusal)};
    }
    const bool was_running = is_running();
    detection_->run_control.toggle_matching();
    if (was_running) {
        detection_->view.set_key_warning({});
        return {RunToggle::Stopping, {}};
    }
    if (!is_running()) return {RunToggle::StartFailed, widgets_.status_label->text()};
    detection_->view.clear_run_failure();
    widgets_.score_plot->begin_run();
    if (!threshold_debug_window_) widgets_.score_plot->run_history().note_narrow_band();
    key_chooser_->show_action_key_warning();
    return {RunToggle::Started, {}};
}

std::optional<QString> ScreenMatcherGUI::start_refusal() {
    // A refused start says why in a dialog and leaves the status text as it
    // was: the status keeps saying what the window knew before the click.
    const auto refuse = [this](const QString& text) {
        common::stdout_console().print_line(to_std(text.section(QLatin1Char('\n'), 0, 0)));
        if (services_.dialogs) services_.dialogs->show_error(QStringLiteral("输入错误"), text);
        return std::optional<QString>(text);
    };
    if (!template_->image()) {
        const QString path =
            template_->path().isEmpty() ? QStringLiteral("未选择") : template_->path();
        return refuse(no_template_refusal(template_->problem().isEmpty()
                                              ? path
                                              : path + QStringLiteral("：") + template_->problem(),
                                          template_capture_->hotkey_text()));
    }
    if (!is_valid_threshold(to_std(state_.threshold.text()))) {
        return refuse(QString::fromUtf8(settings::Threshold::OUT_OF_RANGE_TEXT));
    }
    // The other values no run can use (region, key interval), in the run's
    // own words, before the status could say that a run starts.
    if (const auto fault = detection::input_fault(run_settings())) return refuse(to_q(*fault));
    // A region not wholly on the desktop would fail every grab of the run.
    if (const auto off_desktop = region_outside_desktop(region_texts(), services_)) {
        set_status(*off_desktop);
        return refuse(*off_desktop);
    }
    return std::nullopt;
}

void ScreenMatcherGUI::create_run_hotkey() {
    RunHotkey::Hooks hooks;
    hooks.click_start = [this] { return toggle_matching(); };
    hooks.busy = [this]() -> std::optional<QString> {
        // What keeps the button from a click keeps the hotkey from a press.
        if (QApplication::activeModalWidget() != nullptr) {
            return QStringLiteral("请先关闭主窗口中的对话框");
        }
        if (!widgets_.start_btn->isEnabled()) return widgets_.start_btn->text();
        return std::nullopt;
    };
    run_hotkey_ =
        new RunHotkey(detection_->key_hook(), settings::run_hotkey(preferences_file()),
                      settings::capture_hotkey(preferences_file()), std::move(hooks), this);
    QLabel* label = widgets_.run_hotkey_label;
    const QString key = run_hotkey_->key_text();
    if (run_hotkey_->problem().isEmpty()) {
        label->setText(QStringLiteral("%1 开启/停止").arg(key));
        label->setToolTip(QStringLiteral("在游戏中按 %1 开启或停止识别，无需切回本窗口。"
                                         "可在 %2 的 run_hotkey 中更换按键")
                              .arg(key, QString::fromLatin1(settings::PREFERENCES_FILE)));
    } else {
        label->setText(QStringLiteral("%1 热键不可用").arg(key));
        label->setStyleSheet(
            QStringLiteral("color: %1;").arg(QString::fromLatin1(ui::THEME_ERROR_FIELD)));
        label->setToolTip(
            QStringLiteral("开关热键 %1 不可用: %2。可在 %3 的 run_hotkey 中换一个键")
                .arg(key, run_hotkey_->problem(), QString::fromLatin1(settings::PREFERENCES_FILE)));
    }
}

bool ScreenMatcherGUI::is_running() const {
    return detection_->run_control.is_running();
}

}  // namespace app
