#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

namespace template_scaler {

// The black preview surface: at most one image at a given place and one white
// text centred on a given point, both in widget pixels. Holds its own copy of
// the image for as long as it is shown.
class PreviewCanvas : public QWidget {
  public:
    explicit PreviewCanvas(QWidget* parent = nullptr);

    void clear();
    void show_image(QImage image, QPoint top_left);
    void show_text(QString text, QPoint center);

    QRect image_rect() const;
    const QString& text() const { return text_; }
    QPoint text_center() const { return text_center_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage image_;
    QPoint image_top_left_;
    QString text_;
    QPoint text_center_;
};

}  // namespace template_scaler
