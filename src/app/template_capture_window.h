#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QWidget>

#include <opencv2/core.hpp>

#include "capture/frame_ring.h"

class QLabel;
class QSlider;

namespace app {

class FrameCropView;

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

  signals:
    void closed();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void update_crop_text();

    std::vector<capture::CapturedFrame> frames_;
    SaveHandler on_save_;
    int index_ = 0;
    FrameCropView* view_ = nullptr;
    QSlider* slider_ = nullptr;
    QLabel* frame_label_ = nullptr;
    QLabel* crop_label_ = nullptr;
};

}  // namespace app
