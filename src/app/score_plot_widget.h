#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "app/run_score_history.h"
#include "app/score_plot_model.h"
#include "detection/report/score_sample.h"

class QLabel;

namespace app {

// The live score plot of the control window: the scores of the last few
// seconds inside the band from 0.15 below the threshold up to 1, the threshold
// as a line, every reaction as a mark; the three figure labels beside it follow
// the same model. While a run is active it takes the gathered samples in one
// batch per tick and repaints at most REPAINT_RATE_HZ times a second; idle, it
// does nothing. GUI thread only.
class ScorePlotWidget : public QWidget {
    Q_OBJECT
  public:
    static constexpr int REPAINT_RATE_HZ = 30;
    static constexpr int HEIGHT_PX = 90;

    using SampleSource = std::function<std::vector<detection::ScoreSample>()>;
    using NowSource = std::function<double()>;    // wall-clock seconds
    using RunningSource = std::function<bool()>;  // a detection run is active

    explicit ScorePlotWidget(QWidget* parent = nullptr);

    void set_sources(SampleSource samples, NowSource now, RunningSource running);
    void set_figure_labels(QLabel* shot_peak, QLabel* reaction_count, QLabel* reaction_latency);
    // Called once when the plot has taken the last batch of a run.
    void set_run_end_handler(std::function<void()> handler) { on_run_end_ = std::move(handler); }
    void set_threshold(double threshold);
    // See ScorePlotModel::follow_template.
    void follow_template(std::optional<std::size_t> index);

    // A run started: the plot and the figures start empty and follow it.
    void begin_run();
    // One tick: takes the gathered batch, drops what scrolled out, refreshes
    // the figures and schedules a repaint. The tick after the run has ended
    // is the last one.
    void poll();

    const ScorePlotModel& model() const { return model_; }
    // Every result of the last run (its last minute), for the threshold
    // suggestion; kept after the run until the next one starts.
    const RunScoreHistory& run_history() const { return history_; }
    RunScoreHistory& run_history() { return history_; }
    bool following_run() const { return tick_.isActive(); }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void update_figures();

    ScorePlotModel model_;
    RunScoreHistory history_;
    SampleSource samples_;
    NowSource now_;
    RunningSource running_;
    std::function<void()> on_run_end_;
    QTimer tick_;
    double view_end_s_ = 0.0;  // right edge of the time axis
    QPointer<QLabel> shot_peak_label_;
    QPointer<QLabel> reaction_count_label_;
    QPointer<QLabel> reaction_latency_label_;
};

}  // namespace app
