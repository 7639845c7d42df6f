#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>

#include <opencv2/core.hpp>

#include "app/control/control_layout.h"
#include "app/control/control_state.h"
#include "app/control/key_chooser.h"
#include "app/control/record_access.h"
#include "app/control/region_controller.h"
#include "app/control/start_control.h"
#include "app/control/template_control.h"
#include "app/control/threshold_control.h"
#include "app/gui_services.h"
#include "app/run_hotkey.h"
#include "app/template_guidance.h"
#include "app/threshold_debug_window.h"
#include "settings/settings_state.h"
#include "ui/text_variable.h"

namespace settings {
enum class SaveReason;
}
namespace region {
class RegionTools;
struct RegionTexts;
}  // namespace region

namespace settings {
enum class SaveReason;
}
namespace ui {
class ScreenFit;
}

namespace app {

class ControlWindow;
class TemplateCapture;
class DetectionComponents;
class ThresholdDebugWindow;
class PerformanceWindow;

// The control window's wiring and the owner of the application state. Its
// operations are defined one feature per file:
//   screen_matcher_gui.cpp        widgets and their watchers, closing
//   control/window_identity.cpp   title and icon
//   control/window_settings.cpp   restore and save of the settings file
//   control/settings_binding.*    what the restore hands to the record,
//                                 the features and the widgets
//   control/region_controller.*   the region texts, selection, border, preview
//                                 (a feature of its own over RecordAccess)
//   control/template_control.h    the templates of the resolution (a feature of
//     template_row.cpp            its own over RecordAccess): the first one
//     template_set_row.cpp        and the guidance; the further ones
//   control/capture_wiring.cpp    the template capture and what it hands on
//   control/threshold_control.*   each template's threshold, the chosen one
//                                 (a feature of its own over RecordAccess)
//   control/publication.cpp       what the detection threads read, published
//   control/start_control.*       the start button, its checks, the run hotkey
//                                 (a feature of its own over RecordAccess)
//   control/key_chooser.*         the back key and the action keys (a feature
//                                 of its own over RecordAccess)
// GUI thread only.
class ScreenMatcherGUI : public QObject, private RecordAccess {
    Q_OBJECT
  public:
    explicit ScreenMatcherGUI(ControlWindow* root, GuiServices services = default_gui_services());
    ~ScreenMatcherGUI() override;

    void init_variables();
    void setup_basketball_theme();
    void create_widgets();
    void select_w_key();
    void on_key_selected(const QString& key_identifier, const QString& display);
    // The action keys, slots 1 to 5 (d, z, x, c, v).
    void select_action_key(std::size_t slot);
    void on_action_key_selected(std::size_t slot, const QString& key_identifier,
                                const QString& display);
    void open_threshold_debug();
    // "性能统计": the window of the engine's figures (one at a time).
    void open_performance_window();
    PerformanceWindow* performance_window() const;
    void on_closing();

    // Settings operations.
    void auto_save_config();
    void save_last_config();
    void load_last_config();
    void update_resolution();
    // After a switch: offers to make a missing 2K/4K template from the 1K one.
    void offer_scaled_template();

    // Watchers (the threshold's is ThresholdControl::validate_threshold).
    void validate_and_update();

    // Region tools.
    void select_region();
    void update_region(int x, int y, int width, int height);
    void toggle_region_preview();
    void show_region_border();
    void hide_region_border();
    void update_region_preview();
    void on_preview_close();
    void preview_region();
    bool apply_region();
    void update_cpu_info();
    region::RegionTools& region_tools() { return *region_tools_; }

    // The start button's click (and the run hotkey's press).
    RunToggleResult toggle_matching();
    RunHotkey& run_hotkey() { return start_->run_hotkey(); }
    // A detection run is active.
    bool is_running() const;
    DetectionComponents& detection() { return *detection_; }
    TemplateCapture& template_capture() { return *template_capture_; }

    // The settings file's view of the state.
    settings::SettingsState settings_state() const;

    ControlWindow* root() const { return root_; }
    const ControlLayout& widgets() const { return widgets_; }
    // Keeps the control window inside its screen's work area.
    ui::ScreenFit& screen_fit() { return *screen_fit_; }
    const ControlState& state() const { return state_; }
    ui::TextVariable& threshold() { return state_.threshold; }
    // The threshold text the entry, the presets and the tuning window act on:
    // the one of the template chosen in the row (the first by default).
    ui::TextVariable& chosen_threshold() { return threshold_->chosen(); }
    void choose_threshold_target(std::size_t index) { threshold_->choose(index); }
    // Gives template `index` of the set (0: the first) a valid threshold text.
    void set_template_threshold(std::size_t index, const QString& text) {
        threshold_->set_template_threshold(index, text);
    }
    ui::TextVariable& region_text(std::size_t index) { return state_.region[index]; }
    // The selected game resolution ("1k", "2k", "4k"), as the record holds it.
    const std::string& resolution_option() const { return state_.record.selected_resolution; }
    const QString& template_path() const { return template_->path(); }
    std::shared_ptr<const cv::Mat> current_template() const { return template_->image(); }
    const std::array<settings::KeySlotSettings, settings::KEY_SLOT_COUNT>& key_slots() const {
        return state_.record.key_slots;
    }
    void set_status(const QString& text) override;

  private:
    void set_window_icon();
    void set_window_title();
    void bind_widgets();
    // The settings record as the features see it (RecordAccess).
    const settings::SettingsState& record() const override { return state_.record; }
    void change_record(const std::function<void(settings::SettingsState&)>& change,
                       SaveTiming timing) override;
    void save_record() override { auto_save_config(); }
    QString status_text() const override;
    region::RegionTexts region_texts() const;
    // Publishes what detection threads read: the settings record and the
    // template set.
    void publish_state();
    // Publishes the settings record alone (a changed threshold or check box).
    void publish_settings();
    // The record a run reads: the settings record with the threshold as the
    // entry holds it.
    settings::SettingsState run_settings() const;
    // The template capture and what it hands to the templates (capture_wiring.cpp).
    void create_template_capture();
    void create_start_control();
    // Publishes the templates' set to the run.
    void publish_template_set();
    std::filesystem::path preferences_file() const;
    // The resolution switch without publishing.
    void switch_resolution();
    void save_config(settings::SaveReason reason);

    ControlWindow* root_;
    GuiServices services_;
    QString last_config_file_;
    ControlLayout widgets_;
    ControlState state_;

    QPointer<ThresholdDebugWindow> threshold_debug_window_;
    QPointer<PerformanceWindow> performance_window_;
    ui::ScreenFit* screen_fit_ = nullptr;          // owned by the control window
    KeyChooser* key_chooser_ = nullptr;            // child of this object
    RegionController* region_ = nullptr;           // child of this object
    ThresholdControl* threshold_ = nullptr;        // child of this object
    TemplateControl* template_ = nullptr;          // child of this object
    region::RegionTools* region_tools_ = nullptr;  // child of this object
    std::unique_ptr<DetectionComponents> detection_;
    TemplateCapture* template_capture_ = nullptr;  // child of this object
    StartControl* start_ = nullptr;                // child of this object
    bool closing_ = false;
    // The restore skipped values of the file there: it is copied aside before
    // the first save replaces it.
    bool keep_old_config_ = false;
    // The last failed save's reason, shown under every status until a save
    // succeeds.
    QString save_failure_;
};

}  // namespace app
