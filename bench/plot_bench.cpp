// plot_bench: what the live score plot costs.
//  - the detection side: one ScoreFeed::push per result (the only plot work on
//    a detection thread), alone and while a taker empties the feed 30 times a
//    second as the window does;
//  - the GUI side: one plot tick (take the batch, prune, figures) plus one
//    repaint of the plot with a full window of points, and that at 30 ticks a
//    second as a share of one core.
// Run: QT_QPA_PLATFORM=offscreen build/bin/plot_bench
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QLabel>

#include "app/score_plot_widget.h"
#include "detection/report/score_feed.h"

namespace {

using Clock = std::chrono::steady_clock;

double ns_since(Clock::time_point start, long long count) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
           static_cast<double>(count);
}

detection::ScoreSample sample_at(double time_s, int i) {
    detection::ScoreSample s;
    s.time_s = time_s;
    s.score = (i % 70 == 0) ? 0.97 : 0.5 + 0.3 * ((i % 7) / 7.0);
    if (i % 350 == 0) {
        s.kind = detection::ScoreSample::Kind::Reaction;
        s.latency_ms = 12.0;
    }
    return s;
}

void producer_cost() {
    constexpr long long SAMPLES = 2'000'000;
    detection::ScoreFeed feed;
    auto start = Clock::now();
    for (long long i = 0; i < SAMPLES; ++i) {
        feed.push(sample_at(static_cast<double>(i), static_cast<int>(i)));
        if (i % 4096 == 0) feed.take();
    }
    std::printf("push, no taker:                 %7.1f ns per result\n", ns_since(start, SAMPLES));

    std::atomic<bool> done{false};
    std::thread taker([&] {
        while (!done.load()) {
            feed.take();
            std::this_thread::sleep_for(std::chrono::milliseconds(33));
        }
    });
    start = Clock::now();
    for (long long i = 0; i < SAMPLES; ++i) feed.push(sample_at(static_cast<double>(i), 1));
    const double with_taker = ns_since(start, SAMPLES);
    done = true;
    taker.join();
    std::printf("push, taker at 30 Hz:           %7.1f ns per result\n", with_taker);
}

void gui_cost() {
    constexpr double RESULTS_PER_S = 100.0;  // the demo's frame rate
    constexpr int TICKS = 300;
    app::ScorePlotWidget plot;
    QLabel peak;
    QLabel count;
    QLabel latency;
    plot.set_figure_labels(&peak, &count, &latency);
    plot.resize(430, app::ScorePlotWidget::HEIGHT_PX);
    double now_s = 1000.0;
    int next = 0;
    std::vector<detection::ScoreSample> pending;
    plot.set_sources([&] { return std::exchange(pending, {}); }, [&] { return now_s; },
                     [] { return true; });
    plot.set_threshold(0.9);
    plot.begin_run();
    QImage target(plot.size(), QImage::Format_RGB32);
    const auto feed_tick = [&] {
        now_s += 1.0 / 30.0;
        while (next / RESULTS_PER_S + 1000.0 < now_s) {
            pending.push_back(sample_at(next / RESULTS_PER_S + 1000.0, next));
            ++next;
        }
    };
    for (int i = 0; i < 200; ++i) {  // a full window of points first
        feed_tick();
        plot.poll();
    }
    const auto start = Clock::now();
    for (int i = 0; i < TICKS; ++i) {
        feed_tick();
        plot.poll();
        plot.render(&target);
    }
    const double ms_per_tick = ns_since(start, TICKS) / 1e6;
    std::printf("tick + repaint (%zu points):    %7.3f ms per tick, %.2f %% of one core at 30 Hz\n",
                plot.model().points().size(), ms_per_tick, ms_per_tick * 30.0 / 10.0);
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    producer_cost();
    gui_cost();
    return 0;
}
