#pragma once

#include <array>
#include <memory>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>

#include <opencv2/core.hpp>

#include "app/control_widgets.h"
#include "app/gui_services.h"
#include "settings/settings_state.h"
#include "ui/text_variable.h"

namespace keys {
class KeySelector;
}
namespace region {
class RegionTools;
struct RegionTexts;
}  // namespace region

namespace app {

class ControlRoot;
class TemplateCapture;
class DetectionComponents;
class ThresholdDebugWindow;

// The control window and owner of the application state. It composes the
// components (settings, key chooser, tuning window, ...) and keeps their
// operation names; the work itself lives in those components. GUI thread only.
class ScreenMatcherGUI : public QObject {
    Q_OBJECT
  public:
    explicit ScreenMatcherGUI(ControlRoot* root, GuiServices services = default_gui_services());
    ~ScreenMatcherGUI() override;

    void init_variables();
    void setup_basketball_theme();
    void create_widgets();
    void select_w_key();
    void on_key_selected(const QString& key_identifier, const QString& display);
    void open_threshold_debug();
    void on_closing();

    // Settings operations.
    void auto_save_config();
    void save_last_config();
    void load_last_config();
    void update_resolution();
    // After a switch: offers to make a missing 2K/4K template from the 1K one.
    void offer_scaled_template();

    // Watchers.
    void validate_threshold();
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

    // The start button.
    void toggle_matching();
    // A detection run is active.
    bool is_running() const;
    DetectionComponents& detection() { return *detection_; }
    TemplateCapture& template_capture() { return *template_capture_; }

    // The settings file's view of the state.
    settings::SettingsState settings_state() const;

    ControlRoot* root() const { return root_; }
    const ControlWidgets& widgets() const { return widgets_; }
    ui::TextVariable& threshold() { return threshold_; }
    ui::TextVariable& region_text(std::size_t index) { return region_[index]; }
    const QString& template_path() const { return template_path_; }
    std::shared_ptr<const cv::Mat> current_template() const { return template_; }
    const std::array<settings::KeySlotSettings, settings::KEY_SLOT_COUNT>& key_slots() const {
        return key_slots_;
    }
    void set_status(const QString& text);

  private:
    class SettingsBinding;

    void set_window_icon();
    // Gives the plot the threshold when the text holds a valid one.
    void plot_threshold();
    void bind_widgets();
    void restore_text(std::string_view key, const QString& value);
    void restore_flag(std::string_view key, bool value);
    void set_template(std::optional<cv::Mat> image, const QString& file_name);
    region::RegionTexts region_texts() const;
    // Copies the state that detection threads read into the published snapshot.
    void publish_state();

    ControlRoot* root_;
    GuiServices services_;
    QString last_config_file_;
    ControlWidgets widgets_;

    // Texts of the state. The threshold and the four region texts are watched.
    ui::TextVariable threshold_;
    std::array<ui::TextVariable, 4> region_;  // x, y, width, height
    QString key_interval_;
    QString resolution_option_;
    QString template_path_;
    std::shared_ptr<const cv::Mat> template_;
    bool use_multithread_ = true;
    QString thread_count_;
    QString match_method_;
    bool auto_update_region_ = false;
    std::array<settings::KeySlotSettings, settings::KEY_SLOT_COUNT> key_slots_;

    QPointer<ThresholdDebugWindow> threshold_debug_window_;
    std::unique_ptr<keys::KeySelector> key_selector_;
    region::RegionTools* region_tools_ = nullptr;  // child of this object
    std::unique_ptr<DetectionComponents> detection_;
    TemplateCapture* template_capture_ = nullptr;  // child of this object
    void create_template_capture();
    bool closing_ = false;
};

}  // namespace app
