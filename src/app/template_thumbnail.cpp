/*
 * Turns a template matrix into a small label picture, hiding the label both when the conversion
 * throws and when it yields a null image.
 */
#include "app/template_thumbnail.h"

#include <exception>

#include <QLabel>
#include <QPixmap>

#include "ui/mat_image.h"

namespace app {

void show_template_thumbnail(const cv::Mat& templ, QLabel* label) {
    QImage image;
    try {
        image = ui::to_qimage(templ);
    } catch (const std::exception&) {
        image = QImage();
    }
    if (image.isNull()) {
        label->clear();
        label->hide();
        return;
    }
    // A 96x24 template becomes 48x12; one of 40x30 keeps its size.
    if (image.width() > TEMPLATE_THUMBNAIL_MAX_PX || image.height() > TEMPLATE_THUMBNAIL_MAX_PX) {
        image = image.scaled(TEMPLATE_THUMBNAIL_MAX_PX, TEMPLATE_THUMBNAIL_MAX_PX,
                             Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    label->setPixmap(QPixmap::fromImage(image));
    // Taken from the matrix, so the tooltip gives the unscaled size.
    label->setToolTip(QStringLiteral("当前模板 %1x%2").arg(templ.cols).arg(templ.rows));
    label->show();
}

}  // namespace app
