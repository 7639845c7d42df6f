#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include "app/control/control_layout.h"
#include "app/control/record_access.h"
#include "app/run_hotkey.h"

class QLabel;
class QPushButton;

namespace detection {
class RunControl;
class QtDetectionView;
}  // namespace detection
namespace platform {
class KeyHook;
}
namespace ui {
class MessageDialogs;
}

namespace app {

class ScorePlotWidget;
class TemplateControl;

// The widgets of the start row, and nothing else of the control window.
struct StartWidgets {
    QPushButton* start = nullptr;
    QLabel* status = nullptr;
    QLabel* run_hotkey = nullptr;  // the start/stop hotkey, beside the button
    ScorePlotWidget* score_plot = nullptr;

    static StartWidgets of(const ControlLayout& layout);
};

// "开启识别": the checks a start must pass (said in the "输入错误" dialog),
// the run's start and stop, and the run hotkey that clicks the button from
// the game. GUI thread only.
class StartControl : public QObject {
    Q_OBJECT
  public:
    struct Hooks {
        // Publishes everything the run reads (the record and the templates).
        std::function<void()> publish;
        // The record a run starts from: the threshold as the entry holds it.
        std::function<settings::SettingsState()> run_settings;
        // The capture's freeze key, which the no-template refusal names.
        std::function<QString()> capture_hotkey;
        // Why the region is not wholly on the desktop; nothing when it is.
        std::function<std::optional<QString>()> region_outside_desktop;
        // The tuning window is open: the run then keeps the near misses.
        std::function<bool()> tuning_window_open;
        // The action keys' warning, shown under a run's status as well.
        std::function<void()> show_key_warning;
    };

    StartControl(StartWidgets widgets, detection::RunControl& run_control,
                 detection::QtDetectionView& view, std::shared_ptr<platform::KeyHook> key_hook,
                 std::shared_ptr<ui::MessageDialogs> dialogs,
                 const std::filesystem::path& preferences_file, const TemplateControl& templates,
                 RecordAccess& record, Hooks hooks, QObject* parent);

    // The start button's click (and the run hotkey's press).
    RunToggleResult toggle_matching();
    // A detection run is active.
    bool is_running() const;
    RunHotkey& run_hotkey() { return *run_hotkey_; }

  private:
    // Why the run must not start (said in a dialog and on the console);
    // nothing when it may.
    std::optional<QString> start_refusal();
    void create_run_hotkey(const std::filesystem::path& preferences_file,
                           std::shared_ptr<platform::KeyHook> key_hook);

    StartWidgets widgets_;
    detection::RunControl& run_control_;
    detection::QtDetectionView& view_;
    std::shared_ptr<ui::MessageDialogs> dialogs_;
    const TemplateControl& templates_;
    RecordAccess& record_;
    Hooks hooks_;
    RunHotkey* run_hotkey_ = nullptr;  // child of this object
};

}  // namespace app
