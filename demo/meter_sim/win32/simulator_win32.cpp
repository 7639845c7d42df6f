// The meter on Windows: the same pictures, timing and report as the X11
// simulator, drawn with GDI; an appearance is timed from the moment GDI has
// put the release picture on the screen to the WM_KEYDOWN of the back key.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include "meter_sim/meter_picture.h"
#include "meter_sim/sim_report.h"
#include "meter_sim/simulator.h"
#include "meter_sim/win32/gdi_window.h"

namespace meter_sim {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds FRAME_PERIOD{16};        // about 60 frames a second
constexpr milliseconds FINGER_CHECK_PERIOD{5};  // the finger feels the held key
constexpr milliseconds FOCUS_CHECK_PERIOD{100};

class Simulator {
  public:
    Simulator(const SimOptions& options, const std::atomic<bool>& stop, std::ostream& out)
        : options_(options),
          stop_(stop),
          out_(out),
          background_(render_background()),
          frame_(background_.clone()),
          window_(options.x, options.y, WINDOW_WIDTH_PX, WINDOW_HEIGHT_PX,
                  [this](KeyMotion motion, const std::string& key) { record_key(motion, key); }) {
        record_.back_key = options.back_key;
        record_.hold_key = options.hold_key;
    }

    void run() {
        const auto start = Clock::now();
        first_appearance_ = start + milliseconds(options_.start_delay_ms);
        draw_filling(start);
        window_.put(frame_, {0, 0, WINDOW_WIDTH_PX, WINDOW_HEIGHT_PX});
        if (options_.hold_key) GdiWindow::send_key(*options_.hold_key, KeyMotion::Down);

        next_frame_ = start + FRAME_PERIOD;
        bool closed = false;
        while (!stop_.load() && !closed && !finished(Clock::now())) {
            step(Clock::now());
            const auto wait = std::chrono::ceil<milliseconds>(next_deadline() - Clock::now());
            closed = window_.pump(static_cast<int>(std::max<long long>(wait.count(), 0)));
        }
        if (options_.hold_key) GdiWindow::send_key(*options_.hold_key, KeyMotion::Up);
        const auto drain_until = Clock::now() + milliseconds(100);
        while (Clock::now() < drain_until) window_.pump(10);
        record_.ended_at = Clock::now();
        finish_report();
    }

  private:
    Clock::time_point appearance_time(int index) const {
        return first_appearance_ +
               milliseconds(static_cast<long long>(index) * options_.interval_ms);
    }

    double fill_at(Clock::time_point now) const {
        const double cycles =
            std::chrono::duration<double, std::milli>(now - first_appearance_).count() /
            options_.interval_ms;
        const double fill = cycles + TARGET_FILL;
        return fill - std::floor(fill);
    }

    bool finished(Clock::time_point now) const {
        if (options_.count == 0 || shown_ < options_.count || showing_) return false;
        return now >= appearance_time(options_.count);
    }

    bool more_to_show() const { return options_.count == 0 || shown_ < options_.count; }
    bool finger_active() const { return options_.hold_key && options_.repress_ms > 0; }

    void step(Clock::time_point now) {
        if (showing_ && now >= hide_at_) {
            draw_filling(now);
            window_.put(frame_, TEMPLATE_RECT);
            record_.appearances.back().hidden_at = Clock::now();
            showing_ = false;
            next_frame_ = now + FRAME_PERIOD;
        } else if (!showing_ && more_to_show() && now >= appearance_time(shown_)) {
            show_release();
        } else if (!showing_ && now >= next_frame_) {
            draw_filling(now);
            window_.put(frame_, TEMPLATE_RECT);
            next_frame_ = std::max(next_frame_ + FRAME_PERIOD, now);
        }
        hold_finger(now);
        if (now >= next_focus_check_) {
            next_focus_check_ = now + FOCUS_CHECK_PERIOD;
            window_.keep_focus();
        }
    }

    // The finger stays on the held key: once the key has been up for
    // repress_ms (the reacting program released it), it presses again.
    void hold_finger(Clock::time_point now) {
        if (!finger_active() || now < next_finger_check_) return;
        next_finger_check_ = now + FINGER_CHECK_PERIOD;
        if (GdiWindow::is_key_down(*options_.hold_key)) {
            key_up_since_.reset();
        } else if (!key_up_since_) {
            key_up_since_ = now;
        } else if (now - *key_up_since_ >= milliseconds(options_.repress_ms)) {
            GdiWindow::send_key(*options_.hold_key, KeyMotion::Down);
            record_.represses_sent.push_back(Clock::now());
            key_up_since_.reset();
        }
    }

    void show_release() {
        draw_meter(frame_, {MeterPhase::Release, TARGET_FILL});
        window_.put(frame_, TEMPLATE_RECT);
        const auto shown_at = Clock::now();
        record_.appearances.push_back({shown_at, shown_at});
        ++shown_;
        showing_ = true;
        hide_at_ = shown_at + milliseconds(options_.hold_ms);
        if (shown_ >= 2) print_appearance(shown_ - 2);
    }

    void draw_filling(Clock::time_point now) {
        background_(TEMPLATE_RECT).copyTo(frame_(TEMPLATE_RECT));
        draw_meter(frame_, {MeterPhase::Filling, fill_at(now)});
    }

    Clock::time_point next_deadline() const {
        Clock::time_point deadline = showing_ ? hide_at_ : next_frame_;
        if (!showing_ && more_to_show()) deadline = std::min(deadline, appearance_time(shown_));
        if (finger_active()) deadline = std::min(deadline, next_finger_check_);
        return std::min(deadline, next_focus_check_);
    }

    void record_key(KeyMotion motion, const std::string& key) {
        const auto at = Clock::now();
        const auto action = motion == KeyMotion::Down ? KeyAction::Press : KeyAction::Release;
        if (options_.key_log) {
            const double at_ms =
                std::chrono::duration<double, std::milli>(at.time_since_epoch()).count();
            out_ << "key t_ms=" << std::fixed << at_ms << ' '
                 << (action == KeyAction::Press ? "press " : "release ") << key << std::endl;
        }
        record_.keys.push_back({at, action, key});
    }

    void print_appearance(int index) {
        const RunReport report = evaluate_run(record_);
        out_ << format_appearance_line(report.appearances[static_cast<std::size_t>(index)],
                                       options_.hold_key)
             << std::endl;
    }

    void finish_report() {
        const RunReport report = evaluate_run(record_);
        if (!report.appearances.empty())
            print_appearance(static_cast<int>(report.appearances.size()) - 1);
        if (options_.hold_key) out_ << format_hold_line(report, *options_.hold_key) << std::endl;
        out_ << format_early_line(report) << std::endl;
        out_ << "focus_takebacks=" << window_.focus_takebacks() << std::endl;
        out_ << format_summary_line(report) << std::endl;
    }

    const SimOptions& options_;
    const std::atomic<bool>& stop_;
    std::ostream& out_;
    const cv::Mat background_;
    cv::Mat frame_;
    RunRecord record_;
    GdiWindow window_;
    Clock::time_point first_appearance_;
    Clock::time_point next_frame_;
    Clock::time_point hide_at_;
    Clock::time_point next_finger_check_;
    Clock::time_point next_focus_check_;
    std::optional<Clock::time_point> key_up_since_;
    int shown_ = 0;
    bool showing_ = false;
};

}  // namespace

void run_simulator(const SimOptions& options, const std::atomic<bool>& stop, std::ostream& out) {
    Simulator simulator(options, stop, out);
    simulator.run();
}

}  // namespace meter_sim
