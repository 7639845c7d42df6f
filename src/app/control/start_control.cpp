// The start button: the checks a start must pass, the run it starts or stops,
// and the run hotkey.
#include "app/control/start_control.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "app/control/std_text.h"
#include "app/control/template_control.h"
#include "app/score_plot_widget.h"
#include "app/template_guidance.h"
#include "common/console.h"
#include "detection/run/run_control.h"
#include "detection/run/validation.h"
#include "settings/preferences.h"
#include "settings/threshold.h"
#include "ui/detection/qt_detection_view.h"
#include "ui/message_dialogs.h"
#include "ui/theme.h"

namespace app {

using std_text::to_q;
using std_text::to_std;

StartWidgets StartWidgets::of(const ControlLayout& layout) {
    StartWidgets widgets;
    widgets.start = layout.start_btn;
    widgets.status = layout.status_label;
    widgets.run_hotkey = layout.run_hotkey_label;
    widgets.score_plot = layout.score_plot;
    return widgets;
}

StartControl::StartControl(StartWidgets widgets, detection::RunControl& run_control,
                           detection::QtDetectionView& view,
                           std::shared_ptr<platform::KeyHook> key_hook,
                           std::shared_ptr<ui::MessageDialogs> dialogs,
                           const std::filesystem::path& preferences_file,
                           const TemplateControl& templates, RecordAccess& record, Hooks hooks,
                           QObject* parent)
    : QObject(parent),
      widgets_(widgets),
      run_control_(run_control),
      view_(view),
      dialogs_(std::move(dialogs)),
      templates_(templates),
      record_(record),
      hooks_(std::move(hooks)) {
    connect(widgets_.start, &QPushButton::clicked, this, [this] { toggle_matching(); });
    // Created last, because its callbacks use widgets_, hooks_ and the other members that the
    // initializer list has set by now.
    create_run_hotkey(preferences_file, std::move(key_hook));
}

// The result tells the caller which of four ways the call went. Refused carries the refusal text,
// StartFailed carries what the status label shows, and Started and Stopping carry no text.
RunToggleResult StartControl::toggle_matching() {
    // Runs before the checks and before the run control is toggled, so a run that starts finds the
    // current record and templates already published.
    hooks_.publish();
    // The checks guard a start only. A stop skips them, so a run can still be ended after its
    // template or region has become unusable.
    if (!is_running()) {
        if (auto refusal = start_refusal()) return {RunToggle::Refused, std::move(*refusal)};
    }
    // Read before the toggle, because afterwards a false is_running() could mean either a stop or
    // a failed start. False before and false after is StartFailed; true before is Stopping,
    // whatever is_running() says afterwards.
    const bool was_running = is_running();
    run_control_.toggle_matching();
    if (was_running) {
        // Counterpart of show_key_warning on the start path: the warning shown under a run's
        // status goes when the run is told to stop.
        view_.set_key_warning({});
        return {RunToggle::Stopping, {}};
    }
    if (!is_running()) return {RunToggle::StartFailed, widgets_.status->text()};
    view_.clear_run_failure();
    widgets_.score_plot->begin_run();
    // With the tuning window closed the run does not keep its near misses, and the history is told
    // so. This comes after begin_run, so the note belongs to the run just begun.
    if (!hooks_.tuning_window_open()) widgets_.score_plot->run_history().note_narrow_band();
    hooks_.show_key_warning();
    return {RunToggle::Started, {}};
}

bool StartControl::is_running() const {
    return run_control_.is_running();
}

// The checks run in a fixed order and the first that fails ends the call, so one click brings up
// at most one dialog. With no template and an invalid threshold, for example, only the template is
// mentioned.
std::optional<QString> StartControl::start_refusal() {
    // A refused start says why in a dialog and leaves the status text as it
    // was: the status keeps saying what the window knew before the click.
    const auto refuse = [this](const QString& text) {
        // The console gets the text up to its first line break, the dialog all of it: "a\nb"
        // prints "a", and a text without a break is printed whole.
        common::stdout_console().print_line(to_std(text.section(QLatin1Char('\n'), 0, 0)));
        // Without a dialogs object the refusal still stands: it is printed and returned to the
        // caller.
        if (dialogs_) dialogs_->show_error(QStringLiteral("输入错误"), text);
        return std::optional<QString>(text);
    };
    if (!templates_.image()) {
        // Builds what the refusal names: the placeholder for an empty path, otherwise the path,
        // followed by the stored problem if there is one. Path "a.png" with problem "p" becomes
        // "a.png：p".
        const QString path =
            templates_.path().isEmpty() ? QStringLiteral("未选择") : templates_.path();
        return refuse(no_template_refusal(templates_.problem().isEmpty()
                                              ? path
                                              : path + QStringLiteral("：") + templates_.problem(),
                                          hooks_.capture_hotkey()));
    }
    // Taken once, so the threshold check and input_fault judge the same values.
    const settings::SettingsState settings = hooks_.run_settings();
    if (!settings::Threshold::is_valid(settings.threshold)) {
        return refuse(QString::fromUtf8(settings::Threshold::OUT_OF_RANGE_TEXT));
    }
    // The other values no run can use (region, key interval), in the run's
    // own words, before the status could say that a run starts.
    if (const auto fault = detection::input_fault(settings)) return refuse(to_q(*fault));
    // A region not wholly on the desktop would fail every grab of the run.
    if (const auto off_desktop = hooks_.region_outside_desktop()) {
        // This refusal is written to the status as well as shown in the dialog.
        record_.set_status(*off_desktop);
        return refuse(*off_desktop);
    }
    return std::nullopt;
}

void StartControl::create_run_hotkey(const std::filesystem::path& preferences_file,
                                     std::shared_ptr<platform::KeyHook> key_hook) {
    RunHotkey::Hooks hooks;
    // Calls toggle_matching directly instead of going through the button, so a press meets the
    // same checks as a click. A disabled button would not hold it back by itself, which is why
    // busy exists.
    hooks.click_start = [this] { return toggle_matching(); };
    hooks.busy = [this]() -> std::optional<QString> {
        // What keeps the button from a click keeps the hotkey from a press.
        if (QApplication::activeModalWidget() != nullptr) {
            return QStringLiteral("请先关闭主窗口中的对话框");
        }
        // A disabled button's own caption serves as the reason given for ignoring the press.
        if (!widgets_.start->isEnabled()) return widgets_.start->text();
        return std::nullopt;
    };
    run_hotkey_ = new RunHotkey(std::move(key_hook), settings::run_hotkey(preferences_file),
                                settings::capture_hotkey(preferences_file), std::move(hooks), this);
    QLabel* label = widgets_.run_hotkey;
    const QString key = run_hotkey_->key_text();
    // The label is written once, from the state right after construction; a problem arising later
    // would not change it.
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

}  // namespace app
