#pragma once

#include <vector>

#include <QWidget>

namespace app {

// The strip under the capture window's frame slider: one column per frame,
// left to right as on the slider. A grey bar per frame shows how much the
// picture changed from the frame before (scaled to the largest change), an
// orange bar how well the frame matches the template in use (0..1, drawn once
// scored), and a white line the frame shown. A click picks the frame under the
// pointer. GUI thread.
class FrameMarkerStrip : public QWidget {
    Q_OBJECT
  public:
    static constexpr int HEIGHT_PX = 30;

    explicit FrameMarkerStrip(int frame_count, QWidget* parent = nullptr);

    void set_changes(std::vector<double> changes);
    // Scores in frame order; frames beyond the vector are not scored yet.
    void set_scores(std::vector<double> scores);
    void set_current(int index);

    const std::vector<double>& changes() const { return changes_; }
    const std::vector<double>& scores() const { return scores_; }
    // The frame drawn at x (widget pixels), clamped to the frames.
    int frame_at(int x) const;

    QSize sizeHint() const override;

  signals:
    void frame_picked(int index);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    int frame_count_;
    int current_ = 0;
    std::vector<double> changes_;
    double largest_change_ = 0.0;
    std::vector<double> scores_;
};

}  // namespace app
