#pragma once

#include <optional>

#include <QImage>
#include <QWidget>

namespace app {

// One captured frame, enlarged for small regions, on which the user drags the
// crop. The crop is kept in frame pixels. GUI thread only.
class FrameCropView : public QWidget {
    Q_OBJECT
  public:
    explicit FrameCropView(QSize frame_size, QWidget* parent = nullptr);

    void set_image(const QImage& frame);
    std::optional<QRect> crop() const { return crop_; }
    // Clipped to the frame; an empty rectangle clears the crop.
    void set_crop(const QRect& frame_px);
    double scale() const { return scale_; }
    // Shows the frame no larger than `max_view` (never larger than the size
    // it starts with); the crop stays where it is on the frame.
    void fit_within(QSize max_view);

  signals:
    void crop_changed();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QPoint to_frame(QPoint view) const;
    QRect to_view(const QRect& frame_px) const;
    void drag_to(QPoint view);

    QSize frame_size_;
    double scale_ = 1.0;
    QImage image_;
    std::optional<QRect> crop_;
    std::optional<QPoint> drag_start_;  // frame pixels
};

}  // namespace app
