/*
 * Connects detection to the Qt side. The window adapter keeps no state: it converts each name with
 * q and forwards to a free function of the ui layer. The composition opens the input and the key
 * hook once, then hands the same shared pointers to the virtual keyboard and to the key actions.
 */
#include "app/detection_components.h"

#include <QString>

#include "common/console.h"
#include "ui/image_windows.h"
#include "ui/qt_text.h"

namespace app {
using ui::q;

namespace {}  // namespace

// Opened at the start of a run, before any match: it says so rather than
// showing nothing (or, to a player's eye, a stale picture). The resize that
// follows gives it its size.
void UiImageWindows::open_window(const std::string& name) {
    ui::show_waiting_window(q(name), QStringLiteral("等待匹配"));
}

void UiImageWindows::set_topmost(const std::string& name) {
    ui::make_window_topmost(q(name));
}

void UiImageWindows::resize_window(const std::string& name, int width_px, int height_px) {
    ui::resize_window(q(name), width_px, height_px);
}

void UiImageWindows::show_image(const std::string& name, const cv::Mat& image) {
    ui::show_image(q(name), image);
}

void UiImageWindows::destroy_window(const std::string& name) {
    ui::destroy_window(q(name));
}

void UiImageWindows::destroy_all_windows() {
    ui::destroy_all_windows();
}

// Initialisers run in the order the header declares the members, whatever the order here: input_,
// key_hook_ and console_ must be set before KeyboardDevices takes them, and run_control comes last
// because it takes almost everything else. alert_window and image_windows_ are passed by address,
// so they must stay declared ahead of view.
DetectionComponents::DetectionComponents(const ControlLayout& widgets, const GuiServices& services,
                                         QObject& context, QWidget* dialog_parent)
    : console_(common::shared_stdout_console()),
      input_(services.open_input()),
      key_hook_(services.open_key_hook()),
      view(detection::DetectionWidgets{widgets.status_label, widgets.fps_label,
                                       widgets.match_value_label, widgets.failure_label,
                                       widgets.start_btn, &alert_window, dialog_parent,
                                       &image_windows_},
           &context),
      scheduler(context),
      virtual_keyboard(keys::KeyboardDevices{input_, key_hook_, console_}),
      key_actions(virtual_keyboard, state, keys::KeyboardDevices{input_, key_hook_, console_}),
      run_control(detection::EngineServices{state, view, scheduler, key_actions, *console_, clock,
                                            services.open_screen_grabber,
                                            services.open_screen_change_watch}) {}

}  // namespace app
