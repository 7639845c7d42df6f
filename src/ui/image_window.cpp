/*
 * Shows an image, or a waiting text while there is none, in a window of its own. The show methods
 * store the content and request a repaint, and paintEvent() draws from that state. The window
 * follows the image's size until set_size() fixes one, and it is placed again only after a size
 * change made here.
 */
#include "ui/image_window.h"

#include <QPainter>

#include "ui/theme.h"
#include "ui/window_placement.h"

namespace ui {
namespace {

constexpr int WAITING_TEXT_SIZE_PT = 12;

}  // namespace

ImageWindow::ImageWindow(const QString& name) {
    setWindowTitle(name);
    // Leaving this window open does not keep the application running once its other windows are
    // closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ImageWindow::show_image(QImage image) {
    image_ = std::move(image);
    if (!has_own_size_ && !image_.isNull() && size() != image_.size()) {
        resize(image_.size());
        // Images of unchanged size leave the window where the user moved it; a new size calls for
        // a new place.
        placed_ = false;
    }
    if (!placed_) place();
    update();
    show();
}

void ImageWindow::show_waiting(const QString& text) {
    // A null image is what makes paintEvent() draw the text.
    image_ = QImage();
    waiting_text_ = text;
    if (!placed_) place();
    setAttribute(Qt::WA_ShowWithoutActivating);
    update();
    show();
}

void ImageWindow::set_size(int width_px, int height_px) {
    has_own_size_ = true;
    resize(width_px, height_px);
    place();
}

void ImageWindow::place() {
    // Beside the control window, on its screen, fully visible: a window of
    // region size would otherwise open at the top-left over the control
    // window and its stop button.
    place_beside_anchor(*this);
    placed_ = true;
}

void ImageWindow::set_topmost() {
    const bool was_visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Changing window flags hides a shown window.
    if (was_visible) {
        show();
    }
}

void ImageWindow::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    // WA_OpaquePaintEvent stops Qt from clearing the background, so the whole area must be filled,
    // including the bars beside the image.
    painter.fillRect(rect(), Qt::black);
    if (image_.isNull()) {
        if (!waiting_text_.isEmpty()) {
            QFont font = painter.font();
            font.setFamilies(text_font_families());
            font.setPointSize(WAITING_TEXT_SIZE_PT);
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(rect(), Qt::AlignCenter, waiting_text_);
        }
        return;
    }
    // A 200x100 image in a 400x400 window scales to 400x200 and is drawn at (0, 100).
    const QSize fitted = image_.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target((width() - fitted.width()) / 2, (height() - fitted.height()) / 2,
                       fitted.width(), fitted.height());
    painter.drawImage(target, image_);
}

}  // namespace ui
