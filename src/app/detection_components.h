#pragma once

#include <memory>

#include <QObject>
#include <QWidget>

#include "app/control/control_layout.h"
#include "app/gui_services.h"
#include "detection/clock.h"
#include "detection/detection_state.h"
#include "detection/image_windows_view.h"
#include "detection/run/run_control.h"
#include "keys/Keyboard_interface.h"
#include "keys/key_actions.h"
#include "ui/detection/alert_window.h"
#include "ui/detection/qt_detection_view.h"
#include "ui/detection/qt_gui_scheduler.h"

namespace app {

// The named image windows of the ui layer, as detection sees them.
class UiImageWindows final : public detection::ImageWindows {
  public:
    void open_window(const std::string& name) override;
    void set_topmost(const std::string& name) override;
    void resize_window(const std::string& name, int width_px, int height_px) override;
    void show_image(const std::string& name, const cv::Mat& image) override;
    void destroy_window(const std::string& name) override;
    void destroy_all_windows() override;
};

// Detection and keyboard control as the control window composes them: the
// published state, the view and timers on Qt, the match banner, the virtual
// keyboard with the key reaction, and run control. Members are declared in
// dependency order, so run control (whose destruction stops and joins every
// detection thread) goes first. GUI thread only.
class DetectionComponents {
  public:
    DetectionComponents(const ControlLayout& widgets, const GuiServices& services, QObject& context,
                        QWidget* dialog_parent);

    detection::DetectionState state;
    detection::AlertWindow alert_window;

    const std::shared_ptr<platform::KeyHook>& key_hook() const { return key_hook_; }

  private:
    UiImageWindows image_windows_;
    std::shared_ptr<common::Console> console_;
    std::shared_ptr<platform::Input> input_;
    std::shared_ptr<platform::KeyHook> key_hook_;

  public:
    detection::QtDetectionView view;
    detection::QtGuiScheduler scheduler;
    detection::SystemClock clock;
    keys::VirtualKeyboard virtual_keyboard;
    keys::KeyActions key_actions;
    detection::RunControl run_control;
};

}  // namespace app
