/*
 * Draws per-frame bars and maps clicks back to frame numbers. Painting and hit testing both derive
 * positions from the current width and frame_count_, so a resize needs no stored layout. The
 * setters replace the data and request a repaint; a click only emits the picked frame and leaves
 * the current one to whoever calls set_current.
 */
#include "app/frame_marker_strip.h"

#include <algorithm>

#include <QColor>
#include <QMouseEvent>
#include <QPainter>

#include "ui/theme.h"

namespace app {
namespace {

constexpr int MIN_WIDTH_PX = 200;
const QColor STRIP_BACKGROUND(0x2a, 0x2a, 0x2a);
const QColor CHANGE_BAR(0x9a, 0x9a, 0x9a);
const QColor CURRENT_LINE(Qt::white);

}  // namespace

// At least one frame is assumed, which keeps the division in the column layout and the clamp
// bounds valid.
FrameMarkerStrip::FrameMarkerStrip(int frame_count, QWidget* parent)
    : QWidget(parent), frame_count_(std::max(1, frame_count)) {
    setObjectName(QStringLiteral("frame_marker_strip"));
    setFixedHeight(HEIGHT_PX);
    setMinimumWidth(MIN_WIDTH_PX);
    setCursor(Qt::PointingHandCursor);
    setToolTip(
        QStringLiteral("灰色：画面和前一帧相比变化多大（出手画面出现和消失时最高）\n"
                       "橙色：这一帧和当前模板的匹配度\n"
                       "白线：正在看的这一帧；点一下跳到那一帧"));
}

void FrameMarkerStrip::set_changes(std::vector<double> changes) {
    changes_ = std::move(changes);
    // Kept with the data so that painting need not search for the maximum each time.
    largest_change_ = changes_.empty() ? 0.0 : *std::max_element(changes_.begin(), changes_.end());
    update();
}

void FrameMarkerStrip::set_scores(std::vector<double> scores) {
    scores_ = std::move(scores);
    update();
}

void FrameMarkerStrip::set_current(int index) {
    current_ = std::clamp(index, 0, frame_count_ - 1);
    update();
}

int FrameMarkerStrip::frame_at(int x) const {
    if (width() <= 0) return 0;
    // With 50 frames on 200 pixels, x = 30 gives 30 * 50 / 200 = 7, whose column covers pixels 28
    // to 31.
    return std::clamp(x * frame_count_ / width(), 0, frame_count_ - 1);
}

QSize FrameMarkerStrip::sizeHint() const {
    return {MIN_WIDTH_PX, HEIGHT_PX};
}

void FrameMarkerStrip::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), STRIP_BACKGROUND);
    const int h = height();
    const int half = h / 2;
    const auto column = [&](int i) {
        const int left = i * width() / frame_count_;
        // With more frames than pixels a column would round to no width; one pixel is the least,
        // and later frames then paint over earlier ones.
        const int right = std::max(left + 1, (i + 1) * width() / frame_count_);
        return std::pair(left, right - left);
    };
    // Upper half: the template scores; lower half: the picture's changes.
    const QColor score_bar(QString::fromLatin1(ui::THEME_ORANGE));
    for (int i = 0; i < frame_count_; ++i) {
        const auto [left, w] = column(i);
        const auto index = static_cast<std::size_t>(i);
        if (index < scores_.size()) {
            // At height 30 the half is 15, so a full score is 14 pixels high and 0.5 is 7, growing
            // up from the middle.
            const int bar = static_cast<int>(std::clamp(scores_[index], 0.0, 1.0) * (half - 1));
            painter.fillRect(left, half - bar, w, bar, score_bar);
        }
        // Without any change the largest is 0, and the division below must be skipped.
        if (index < changes_.size() && largest_change_ > 0.0) {
            const int bar = static_cast<int>(changes_[index] / largest_change_ * (h - half - 1));
            painter.fillRect(left, h - bar, w, bar, CHANGE_BAR);
        }
    }
    const auto [left, w] = column(current_);
    // Drawn last so that the bars cannot cover it.
    painter.fillRect(left + w / 2, 0, 1, h, CURRENT_LINE);
}

void FrameMarkerStrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        emit frame_picked(frame_at(event->position().toPoint().x()));
        return;
    }
    QWidget::mousePressEvent(event);
}

}  // namespace app
