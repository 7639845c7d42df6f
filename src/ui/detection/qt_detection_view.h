#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "detection/detection_view.h"
#include "detection/report/score_feed.h"
#include "ui/detection/alert_window.h"

namespace detection {

// The widgets of the control window that detection writes. The view does not
// own them; a widget that is gone is skipped.
struct DetectionWidgets {
    QPointer<QLabel> status_label;
    QPointer<QLabel> fps_label;
    QPointer<QLabel> match_value_label;
    QPointer<QLabel> failure_label;  // the latest run failure; hidden while empty
    QPointer<QPushButton> start_btn;
    QPointer<AlertWindow> alert_window;
    QPointer<QWidget> dialog_parent;        // parent of the "输入错误" dialog
    ImageWindows* image_windows = nullptr;  // the named image windows; none: ignored
};

// The detection view on Qt. Lives on the GUI thread. Every call, from any
// thread, is posted (queued) to this object and carried out on the GUI thread
// in the order of the calls; texts and images are copied before they cross.
// The input-error dialog blocks a calling run thread until the user dismisses
// it; called on the GUI thread itself it is simply shown there. The view must
// outlive run control, whose shutdown joins every thread that calls it.
class QtDetectionView final : public QObject, public DetectionView {
    Q_OBJECT

  public:
    explicit QtDetectionView(DetectionWidgets widgets, QObject* parent = nullptr);
    QtDetectionView(const QtDetectionView&) = delete;
    QtDetectionView& operator=(const QtDetectionView&) = delete;
    QtDetectionView(QtDetectionView&&) = delete;
    QtDetectionView& operator=(QtDetectionView&&) = delete;
    ~QtDetectionView() override;

    void set_status_text(std::string text) override;
    // A warning shown on its own line under every status text until it is
    // cleared with an empty text (the foreground game runs elevated, ...).
    // GUI thread only.
    void set_status_warning(const QString& warning);
    // The same for what the key settings leave undone (no action key is
    // ticked); a line of its own beside the status warning. GUI thread only.
    void set_key_warning(const QString& warning);
    void set_frame_warning(std::string text) override;
    void set_fps_text(std::string text) override;
    void set_fps_tooltip(std::string text) override;
    void set_status_tooltip(std::string text) override;
    void set_status_template_note(std::string text) override;
    void set_match_value_text(std::string text) override;
    void set_start_button_text(std::string text) override;
    void set_start_button_state(ButtonState state) override;
    void show_alert() override;
    void hide_alert() override;
    void show_input_error(std::string message) override;
    void release_blocked_dialogs() override;
    void show_alert_for_reaction() override;
    void set_alert_text(std::string text) override;
    void show_run_failure(std::string text) override;
    void record_score(const ScoreSample& sample) override;

    // GUI thread: clears the failure line (a new run starts clean).
    void clear_run_failure();
    // Every score sample recorded since the last call, oldest first.
    std::vector<ScoreSample> take_score_samples() { return score_feed_.take(); }

    void open_window(const std::string& name) override;
    void set_topmost(const std::string& name) override;
    void resize_window(const std::string& name, int width_px, int height_px) override;
    void show_image(const std::string& name, const cv::Mat& image) override;
    void destroy_window(const std::string& name) override;
    void destroy_all_windows() override;

  private:
    void show_status();
    // The warnings under the status text, each on its own line ("" for none).
    QString warning_lines() const;
    void replace_warning(QString QtDetectionView::*warning, const QString& text);
    QString status_text_;     // GUI thread only
    QString status_warning_;  // GUI thread only
    QString frame_warning_;   // GUI thread only
    QString key_warning_;     // GUI thread only
    // The status line's tooltip: how the run grabs, then which template of
    // the set last reacted.
    void show_status_tooltip();
    std::string grab_mode_note_;  // GUI thread only
    std::string template_note_;   // GUI thread only

    template <typename Work>
    void post(Work work);
    void set_label_text(QPointer<QLabel> DetectionWidgets::*label, std::string text);
    void show_error_dialog(const std::string& message);
    bool dialogs_released() const;

    DetectionWidgets widgets_;
    mutable std::mutex dialog_mutex_;
    std::condition_variable dialog_closed_;
    bool dialogs_released_ = false;

    ScoreFeed score_feed_;
    // Failures come at the rate of the failing loop: only the latest text is
    // kept, and one post at a time carries it to the window.
    std::mutex failure_mutex_;
    std::string pending_failure_;
    bool failure_post_pending_ = false;
};

}  // namespace detection
