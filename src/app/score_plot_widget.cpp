/*
 * Draws the live score plot and keeps three figure labels in step with it. begin_run() empties the
 * model and the history and starts the timer; on each timeout poll() hands one batch of samples to
 * both, moves the right edge of the time axis and asks for a repaint. paintEvent() changes no
 * state: it reads the model and that edge, so the picture shows what the last poll or setter left.
 * The sources have to be set before begin_run(), because without a running source the first tick
 * counts as the last.
 */
#include "app/score_plot_widget.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QVector>

#include "common/text_format.h"
#include "ui/theme.h"

namespace app {
namespace {

constexpr int MS_PER_S = 1000;
constexpr int PLOT_WIDTH_PX = 420;
constexpr int AXIS_LABEL_WIDTH_PX = 34;
constexpr int MARGIN_PX = 4;
constexpr int AXIS_POINT_SIZE = 7;
constexpr double SCORE_DOT_RADIUS_PX = 1.8;
constexpr double INNER_MARGIN_PX = 2.0;
const QColor PLOT_BACKGROUND(0x26, 0x26, 0x26);
const QColor BAND_EDGE(0x55, 0x55, 0x55);
const QColor SCORE_LINE(0xFF, 0xFF, 0xFF);
const QColor FLOOR_TICK(0x80, 0x80, 0x80);
const QColor THRESHOLD_LINE(0xFF, 0x8C, 0x00);  // the theme's orange
const QColor REACTION_MARK(0x00, 0xE6, 0x76);   // green, unlike anything else here

}  // namespace

ScorePlotWidget::ScorePlotWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("score_plot"));
    setMinimumHeight(HEIGHT_PX);
    // Fixed takes the height from sizeHint(), so a layout can stretch the plot sideways only.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTip(QStringLiteral("最近%1秒的匹配度；橙线为阈值，绿线为触发")
                   .arg(static_cast<int>(ScorePlotModel::WINDOW_S)));
    // Integer division gives 1000 / 30 = 33 ms, which would be 30.3 ticks a second; the added 1
    // makes it 34 ms, about 29.4.
    tick_.setInterval(MS_PER_S / REPAINT_RATE_HZ + 1);  // strictly under the rate
    connect(&tick_, &QTimer::timeout, this, &ScorePlotWidget::poll);
}

void ScorePlotWidget::set_sources(SampleSource samples, NowSource now, RunningSource running) {
    samples_ = std::move(samples);
    now_ = std::move(now);
    running_ = std::move(running);
}

void ScorePlotWidget::set_figure_labels(QLabel* shot_peak, QLabel* reaction_count,
                                        QLabel* reaction_latency) {
    shot_peak_label_ = shot_peak;
    reaction_count_label_ = reaction_count;
    reaction_latency_label_ = reaction_latency;
    update_figures();
}

void ScorePlotWidget::set_threshold(double threshold) {
    model_.set_threshold(threshold);
    update();
}

void ScorePlotWidget::follow_template(std::optional<std::size_t> index) {
    model_.follow_template(index);
    update();
}

void ScorePlotWidget::begin_run() {
    // The returned batch is dropped on purpose: otherwise the first poll() would count old samples
    // into the new run.
    if (samples_) samples_();  // whatever a run before left behind
    model_.reset();
    history_.reset();
    view_end_s_ = now_ ? now_() : 0.0;
    update_figures();
    update();
    tick_.start();
}

void ScorePlotWidget::poll() {
    // Asked before the batch is taken. A run that ends between the two steps still gets one more
    // tick, which collects its last samples; asked afterwards, that ending would stop the timer
    // with them untaken.
    const bool running = running_ && running_();
    if (samples_) {
        const std::vector<detection::ScoreSample> batch = samples_();
        model_.add(batch);
        history_.add(batch);
    }
    if (running && now_) {
        view_end_s_ = now_();
    } else if (const auto newest = model_.newest_time_s()) {
        // The edge never moves back here: at 12.0, a newest sample of 11.8 leaves it, one of 12.3
        // moves it.
        view_end_s_ = std::max(view_end_s_, *newest);  // frozen on the run's end
    }
    model_.prune(view_end_s_);
    update_figures();
    update();
    if (!running) {
        // By now the labels hold the final figures and following_run() is false, so the handler
        // can rely on both.
        tick_.stop();
        if (on_run_end_) on_run_end_();
    }
}

void ScorePlotWidget::update_figures() {
    // The labels are QPointers: one not yet set, or already destroyed, reads as null and is
    // skipped.
    if (shot_peak_label_) shot_peak_label_->setText(QString::fromStdString(shot_peak_text(model_)));
    if (reaction_count_label_) {
        reaction_count_label_->setText(QString::fromStdString(reaction_count_text(model_)));
    }
    if (reaction_latency_label_) {
        reaction_latency_label_->setText(QString::fromStdString(reaction_latency_text(model_)));
        reaction_latency_label_->setToolTip(
            QString::fromStdString(reaction_latency_tooltip(model_)));
    }
}

QSize ScorePlotWidget::sizeHint() const {
    return {PLOT_WIDTH_PX, HEIGHT_PX};
}

void ScorePlotWidget::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(QString::fromLatin1(ui::THEME_BACKGROUND)));
    // The left strip is kept for the axis texts. At 420 x 90 the area starts at (34, 4) and
    // measures 382 x 82.
    const QRectF area(AXIS_LABEL_WIDTH_PX, MARGIN_PX, width() - AXIS_LABEL_WIDTH_PX - MARGIN_PX,
                      height() - 2 * MARGIN_PX);
    painter.fillRect(area, PLOT_BACKGROUND);
    painter.setPen(BAND_EDGE);
    painter.drawRect(area);

    const double low = model_.band_low();
    // The lower limit keeps y_of() from dividing by zero should the band have no height.
    const double span = std::max(1.0 - low, 1e-6);
    // With a band from 0.75 to 1 and a height of 90, a score of 0.9 lies 0.6 of the way up the 78
    // usable pixels: 86 - 2 - 46.8 = 37.2.
    const auto y_of = [&](double score) {
        // A little inside the frame, so that dots at either end stay whole.
        return area.bottom() - INNER_MARGIN_PX -
               (std::clamp(score, low, 1.0) - low) / span * (area.height() - 2 * INNER_MARGIN_PX);
    };
    const double start_s = view_end_s_ - ScorePlotModel::WINDOW_S;
    // With the edge at 12.0 the axis starts at 7.0, so a sample at 9.5 falls in the middle. Times
    // outside the window map outside the area, where the clip cuts them off.
    const auto x_of = [&](double time_s) {
        return area.left() + (time_s - start_s) / ScorePlotModel::WINDOW_S * area.width();
    };

    // Axis texts: the band's ends and the threshold.
    QFont axis_font = ui::theme_font(AXIS_POINT_SIZE);
    painter.setFont(axis_font);
    // Centres the text on the score's height and leaves the painter's pen changed, so later
    // drawing sets its own.
    const auto axis_text = [&](double score, const QColor& colour) {
        painter.setPen(colour);
        const QRectF box(0, y_of(score) - MARGIN_PX * 2, AXIS_LABEL_WIDTH_PX - MARGIN_PX,
                         MARGIN_PX * 4);
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter,
                         QString::fromStdString(common::format_fixed(score, 2)));
    };
    axis_text(1.0, FLOOR_TICK);
    axis_text(low, FLOOR_TICK);

    painter.setClipRect(area);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Threshold line.
    const double threshold_y = y_of(model_.threshold());
    painter.setPen(QPen(THRESHOLD_LINE, 1, Qt::DashLine));
    painter.drawLine(QPointF(area.left(), threshold_y), QPointF(area.right(), threshold_y));

    // Reaction marks first, so that the scores stay visible on them: crisp
    // lines on whole pixels, in their own colour.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(REACTION_MARK, 2));
    for (const double time_s : model_.reaction_times()) {
        const int x = qRound(x_of(time_s));
        painter.drawLine(x, qRound(area.top()), x, qRound(area.bottom()));
    }
    // Scores: a line through consecutive points in the band, a dot for a
    // point alone in it (a match of one frame); points below the band are
    // short ticks on its bottom edge, all drawn in one call without
    // antialiasing, as most points are there.
    const auto& points = model_.points();
    QVector<QLineF> floor_ticks;
    QPolygonF run;
    QPainterPath lines;
    QVector<QPointF> dots;
    // Closes the stretch gathered so far. A polygon of one point has no segment to stroke, hence
    // the dot.
    const auto end_run = [&] {
        if (run.size() == 1) dots.push_back(run.front());
        if (run.size() > 1) lines.addPolygon(run);
        run.clear();
    };
    for (const ScorePlotModel::Point& point : points) {
        const QPointF at(x_of(point.time_s), y_of(point.score));
        if (point.at_floor) {
            // A floor point breaks the line: two points in the band, one at the floor and one more
            // in the band give a line, a tick and a dot.
            end_run();
            floor_ticks.push_back(QLineF(at, at - QPointF(0, 2)));
        } else {
            run.push_back(at);
        }
    }
    // No floor point need follow the newest stretch; without this call it would not be drawn.
    end_run();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(FLOOR_TICK, 1));
    painter.drawLines(floor_ticks);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(SCORE_LINE, 1.5));
    painter.drawPath(lines);
    // Points drawn with a round cap become discs as wide as the pen.
    painter.setPen(QPen(SCORE_LINE, 2 * SCORE_DOT_RADIUS_PX, Qt::SolidLine, Qt::RoundCap));
    painter.drawPoints(dots.data(), static_cast<int>(dots.size()));

    // The threshold's text lies left of the area, so the clip has to go first.
    painter.setClipping(false);
    axis_text(model_.threshold(), THRESHOLD_LINE);
}

}  // namespace app
