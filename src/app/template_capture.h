#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QPointer>
#include <QString>

#include <opencv2/core.hpp>

#include "app/template_capture_window.h"
#include "capture/capture_arm.h"
#include "platform/key_hook.h"

namespace ui {
class MessageDialogs;
}

namespace app {

// Template capture as the control window runs it: the button arms (frames of
// the last 1.5 s kept, the hotkey taken through the key hook facility: F8, or
// "capture_hotkey" of the preferences file, read at every arming);
// the button again or the hotkey freezes them and opens the capture window;
// saving writes the crop to the resolution's template path and makes it the
// template ("替换"), or adds it to the resolution's set ("添加"). The settings file is not touched.
// GUI thread only.
class TemplateCapture : public QObject {
    Q_OBJECT
  public:
    struct Hooks {
        std::function<void(const QString&)> set_status;
        // The selected resolution text and the template path it names.
        std::function<std::string()> resolution;
        std::function<std::optional<std::string>()> target_path;
        // A template file was written: load it as the current template.
        std::function<void(const std::string& path, const cv::Mat& image)> use_template;
        // "添加": stores the crop as a further template of the resolution under
        // `name` at `threshold` (empty: the first template's) and uses it;
        // returns the status text. Throws on failure.
        std::function<QString(const QString& name, const cv::Mat& image, const QString& threshold)>
            add_template;
        // The template in use (for the capture window's best-frame jump), and
        // where a suggested threshold goes; either may be empty.
        std::function<std::shared_ptr<const cv::Mat>()> current_template;
        std::function<void(const QString&)> apply_threshold;
        // Why the region cannot be captured from (none chosen, not numbers,
        // off the desktop), in the window's words; nothing when it can.
        std::function<std::optional<QString>()> region_problem;
    };

    TemplateCapture(detection::DetectionState& state, detection::GrabberFactory open_grabber,
                    detection::Clock& clock, capture::CaptureArm::RunActive run_active,
                    std::shared_ptr<platform::KeyHook> key_hook,
                    std::shared_ptr<ui::MessageDialogs> dialogs, Hooks hooks,
                    QObject* parent = nullptr);
    ~TemplateCapture() override;

    // The button "截取模板": arms, or freezes when armed.
    void toggle();
    // Stops keeping frames and frees them; the hotkey is released.
    void disarm();
    void freeze_and_open();

    bool armed() const { return arm_.armed(); }
    const capture::CaptureArm& arm() const { return arm_; }
    TemplateCaptureWindow* window() const { return window_; }
    // The hotkey as shown ("F8"), read from the preferences when armed.
    QString hotkey_text() const;

  signals:
    // Armed, frozen into a window, or idle again: for the buttons.
    void state_changed();

  private:
    void release_hotkey();
    bool save(const cv::Mat& crop);

    capture::CaptureArm arm_;
    std::shared_ptr<platform::KeyHook> key_hook_;
    std::shared_ptr<ui::MessageDialogs> dialogs_;
    Hooks hooks_;
    std::optional<platform::HookId> hotkey_;
    std::string hotkey_name_;
    bool saved_ = false;  // the open window's crop was saved
    // The suggestion applied while "添加" was chosen: the added template's threshold.
    QString added_threshold_;
    QPointer<TemplateCaptureWindow> window_;
};

}  // namespace app
