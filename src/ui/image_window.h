#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

namespace ui {

// One named top-level window showing an image. Until it is given a size, it
// takes the size of each image it shows; after that the image is scaled to fit,
// proportions kept and centred on black. Closing it by the user only hides it,
// so later calls find it again. It never keeps the application running.
class ImageWindow : public QWidget {
  public:
    explicit ImageWindow(const QString& name);

    void show_image(QImage image);
    // Shows the window without a picture: `text` on black until the first
    // image. The window does not take the focus (a run may be starting over
    // the game).
    void show_waiting(const QString& text);
    void set_size(int width_px, int height_px);
    void set_topmost();

    const QImage& image() const { return image_; }
    // The text shown while there is no image; empty for none.
    const QString& waiting_text() const { return waiting_text_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void place();

    QImage image_;
    QString waiting_text_;
    bool has_own_size_ = false;
    bool placed_ = false;  // beside the control window, once per size given
};

}  // namespace ui
