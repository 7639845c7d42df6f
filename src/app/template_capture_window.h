#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QWidget>

#include <opencv2/core.hpp>

#include "app/template_save_choice.h"
#include "capture/frame_ring.h"
#include "capture/threshold_suggestion.h"

class QLabel;
class QPushButton;
class QSlider;
class QTimer;

namespace app {

class FrameCropView;
class FrameMarkerStrip;

// "截取模板": the frozen frames of the last moments. The player scrubs to the
// release moment, drags the crop and saves. Themed like the control window and
// placed beside it. Deleted when closed, which frees the frames. GUI thread.
class TemplateCaptureWindow : public QWidget {
    Q_OBJECT
  public:
    // Gets the crop (a copy, BGR); true when it was saved, and the window closes.
    using SaveHandler = std::function<bool(const cv::Mat& crop)>;

    // `frames` not empty; `target_text` names where the crop goes.
    TemplateCaptureWindow(std::vector<capture::CapturedFrame> frames, const QString& target_text,
                          SaveHandler on_save);
    ~TemplateCaptureWindow() override;

    int frame_count() const { return static_cast<int>(frames_.size()); }
    int frame_index() const { return index_; }
    void show_frame(int index);
    void set_crop(const QRect& frame_px);
    std::optional<QRect> crop() const;
    // The crop of the frame shown; empty without a crop.
    cv::Mat cropped() const;
    // The command of "保存模板".
    void save();
    // "替换" or "添加" and the new template's name, as chosen for the save.
    TemplateSaveChoice save_choice() const;

    // The template in use, for "最佳帧" and the strip's scores; none: the jump
    // goes to the newest frame. The frames are scored a few at a time between
    // the window's events, so that stepping stays responsive meanwhile.
    void set_reference_template(std::shared_ptr<const cv::Mat> reference);
    // Every frame has its score against the template in use.
    bool reference_scored() const { return reference_scores_.size() == frames_.size(); }
    const std::vector<double>& reference_scores() const { return reference_scores_; }
    FrameMarkerStrip& marker_strip() const { return *strip_; }
    // Receives the suggested threshold text when "使用建议阈值" is pressed.
    void set_threshold_handler(std::function<void(const QString&)> apply);
    // "最佳帧": the frame most like the template in use; without one, the
    // frame that changed most before the freeze frame (or the freeze frame).
    void jump_to_best_frame();
    // Scores every frame against the crop of the frame shown and suggests a
    // threshold that separates it from the others; runs shortly after the
    // crop or the frame changes.
    void update_suggestion();
    const std::optional<capture::ThresholdSuggestion>& suggestion() const { return suggestion_; }
    QString suggestion_text() const;

  signals:
    void closed();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // Beside the control window and off the detection region, the frame
    // shown smaller where that is what it takes.
    void place_clear_of_region();
    void update_crop_text();
    void update_frame_label();

    void schedule_suggestion();
    // Scores the next frames against the reference: `max_frames` at most.
    void score_reference_frames(std::size_t max_frames);

    std::vector<capture::CapturedFrame> frames_;
    SaveHandler on_save_;
    std::shared_ptr<const cv::Mat> reference_;
    std::vector<double> reference_scores_;  // the first frames, in order, as scored so far
    QTimer* scoring_timer_ = nullptr;
    FrameMarkerStrip* strip_ = nullptr;
    std::function<void(const QString&)> apply_threshold_;
    std::optional<capture::ThresholdSuggestion> suggestion_;
    TemplateSaveChoiceBox* save_choice_ = nullptr;
    QLabel* suggestion_label_ = nullptr;
    QPushButton* apply_suggestion_btn_ = nullptr;
    QTimer* suggestion_timer_ = nullptr;
    int index_ = 0;
    FrameCropView* view_ = nullptr;
    QSlider* slider_ = nullptr;
    QLabel* frame_label_ = nullptr;
    QLabel* crop_label_ = nullptr;
};

}  // namespace app
