/*
 * Plays one simulator run as a loop that takes at most one drawing step, then sleeps in the
 * screen's wait until the next thing is due. The due times live in the run's members, and
 * next_deadline must know of whatever step acts on, or that would come late. Key events flow back
 * from the wait through a sink into the run's record, next to the times at which release pictures
 * were shown and hidden. The report lines are worked out from that record, during the run and at
 * its end.
 */
#include "meter_sim/meter_run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include "meter_sim/court_scene.h"
#include "meter_sim/meter_picture.h"

namespace meter_sim {
namespace {

using std::chrono::milliseconds;

// About 60 frames a second for the moving fill.
constexpr milliseconds FRAME_PERIOD{16};
// How often the finger on the held key feels whether the key is still down.
constexpr milliseconds FINGER_CHECK_PERIOD{5};
const cv::Rect WHOLE_WINDOW{0, 0, WINDOW_WIDTH_PX, WINDOW_HEIGHT_PX};

// Holds the options, screen, stop flag and stream by reference, so they must outlive it.
class MeterRun {
  public:
    MeterRun(const SimOptions& options, SimScreen& screen, const std::atomic<bool>& stop,
             std::ostream& out)
        : options_(options),
          screen_(screen),
          stop_(stop),
          out_(out),
          background_(render_background()),
          frame_(background_.clone()),
          keys_([this](KeyMotion motion, const std::string& key, Clock::time_point at) {
              record_key(motion, key, at);
          }) {
        if (options.scene == Scene::Court) court_.emplace();
        record_.back_key = options.back_key;
        record_.hold_key = options.hold_key;
    }

    void run() {
        const auto start = Clock::now();
        start_ = start;
        first_appearance_ = start + milliseconds(options_.start_delay_ms);
        draw_filling(start);
        // The first put covers the whole window, because later ones in the demo scene send just
        // TEMPLATE_RECT.
        screen_.put(frame_, WHOLE_WINDOW, Delivery::Shown);
        if (options_.hold_key) screen_.send_key(*options_.hold_key, KeyMotion::Down);

        next_frame_ = start + FRAME_PERIOD;
        ScreenState state = ScreenState::Open;
        while (!stop_.load() && state == ScreenState::Open && !finished(Clock::now())) {
            step(Clock::now());
            state = screen_.wait_for_input(next_deadline(), frame_, keys_);
        }
        // The key goes up whether the loop ended by count, stop or a closed window, and before
        // drain_input, so that its release event can still reach the record.
        if (options_.hold_key) screen_.send_key(*options_.hold_key, KeyMotion::Up);
        screen_.drain_input(frame_, keys_);
        record_.ended_at = Clock::now();
        finish_report();
    }

  private:
    // Counted from the first appearance and not from the previous one, so a late picture does not
    // shift the rest: with a delay of 1000 ms and an interval of 700 ms, index 2 is due at 2400
    // ms.
    Clock::time_point appearance_time(int index) const {
        return first_appearance_ +
               milliseconds(static_cast<long long>(index) * options_.interval_ms);
    }

    // The fill reaches TARGET_FILL at every appearance time and wraps to 0 at 1.
    double fill_at(Clock::time_point now) const {
        // Negative before the first appearance; floor still brings the fill into range. At the
        // start, -1000 / 700 + 0.8 = -0.63, and taking away its floor of -1 gives 0.37.
        const double cycles =
            std::chrono::duration<double, std::milli>(now - first_appearance_).count() /
            options_.interval_ms;
        const double fill = cycles + TARGET_FILL;
        return fill - std::floor(fill);
    }

    // Allows one interval beyond the last appearance, which leaves time for its keys: 3
    // appearances due at 1000, 1700 and 2400 ms end the run at 3100 ms. A count of 0 sets no end.
    bool finished(Clock::time_point now) const {
        if (options_.count == 0 || shown_ < options_.count || showing_) return false;
        return now >= appearance_time(options_.count);
    }

    // At most one branch runs per call, so their order matters: hiding comes first, and a due
    // release goes before an ordinary filling frame, which would otherwise delay it.
    void step(Clock::time_point now) {
        if (showing_ && now >= hide_at_) {
            draw_filling(now);
            screen_.put(frame_, changing_area(), Delivery::Shown);
            record_.appearances.back().hidden_at = Clock::now();
            showing_ = false;
            next_frame_ = now + FRAME_PERIOD;
        } else if (showing_ && court_ && now >= next_frame_) {
            // The court moves on under the release picture.
            draw_court(now, release_state(shown_ - 1));
            screen_.put(frame_, changing_area(), Delivery::Queued);
            next_frame_ = std::max(next_frame_ + FRAME_PERIOD, now);
        } else if (!showing_ && more_to_show() && now >= appearance_time(shown_)) {
            show_release();
        } else if (!showing_ && now >= next_frame_) {
            draw_filling(now);
            screen_.put(frame_, changing_area(), Delivery::Queued);
            // After a stall the missed frames are dropped: if a frame due at 100 ms is drawn at
            // 150 ms, the next is due at 150 ms, not 116 ms.
            next_frame_ = std::max(next_frame_ + FRAME_PERIOD, now);
        }
        hold_finger(now);
        next_upkeep_ = screen_.tend(now);
    }

    bool finger_active() const { return options_.hold_key && options_.repress_ms > 0; }

    // The finger stays on the held key: once the key has been up for
    // repress_ms, whoever let it go (the reacting program's injected key-up,
    // which a swallowing grab may keep from this window), it presses again.
    void hold_finger(Clock::time_point now) {
        if (!finger_active() || now < next_finger_check_) return;
        next_finger_check_ = now + FINGER_CHECK_PERIOD;
        if (screen_.is_key_down(*options_.hold_key)) {
            key_up_since_.reset();
        } else if (!key_up_since_) {
            // The up time counts from the check that first found the key up: with repress_ms 50
            // and the key found up at 100 ms, the first check from 150 ms on presses it. A check
            // that finds it down starts the count afresh.
            key_up_since_ = now;
        } else if (now - *key_up_since_ >= milliseconds(options_.repress_ms)) {
            screen_.send_key(*options_.hold_key, KeyMotion::Down);
            record_.represses_sent.push_back(Clock::now());
            key_up_since_.reset();
        }
    }

    bool more_to_show() const {
        return !options_.no_meter && (options_.count == 0 || shown_ < options_.count);
    }

    // The demo redraws only its meter; on the court everything moves.
    cv::Rect changing_area() const { return court_ ? WHOLE_WINDOW : TEMPLATE_RECT; }

    void draw_court(Clock::time_point now, const MeterState& meter) {
        const double time_ms = std::chrono::duration<double, std::milli>(now - start_).count();
        court_->render(
            time_ms, meter,
            options_.no_meter ? CourtScene::MeterLayer::Absent : CourtScene::MeterLayer::Drawn,
            frame_);
    }

    // The release picture of appearance `index` (from 0).
    MeterState release_state(int index) const {
        MeterKind kind = MeterKind::Dunk;
        if (options_.meter == MeterChoice::FreeThrow ||
            (options_.meter == MeterChoice::Either && index % 2 == 1)) {
            kind = MeterKind::FreeThrow;
        }
        return {MeterPhase::Release, TARGET_FILL, kind};
    }

    void show_release() {
        const auto now = Clock::now();
        if (court_) {
            draw_court(now, release_state(shown_));
            next_frame_ = now + FRAME_PERIOD;
        } else {
            draw_meter(frame_, release_state(shown_));
        }
        screen_.put(frame_, changing_area(), Delivery::Shown);
        // Taken after put returns with Delivery::Shown, so the record and hold_ms count from the
        // moment the picture is there, not from when drawing began.
        const auto shown_at = Clock::now();
        record_.appearances.push_back({shown_at, shown_at});
        ++shown_;
        showing_ = true;
        hide_at_ = shown_at + milliseconds(options_.hold_ms);
        // The previous appearance's keys are all in now.
        if (shown_ >= 2) print_appearance(shown_ - 2);
    }

    void draw_filling(Clock::time_point now) {
        if (court_) {
            draw_court(now, {MeterPhase::Filling, fill_at(now)});
            return;
        }
        // The release border reaches further out than the filling one, so without restoring the
        // background its outer pixels would stay around the panel.
        background_(TEMPLATE_RECT).copyTo(frame_(TEMPLATE_RECT));
        draw_meter(frame_, {MeterPhase::Filling, fill_at(now)});
    }

    // The earliest time at which step has work. hide_at_ has a meaning just while a picture is up,
    // and a release in the demo scene needs no frames in between. Between pictures the frame
    // period also bounds how long a stop request can go unnoticed.
    Clock::time_point next_deadline() const {
        Clock::time_point deadline = showing_ ? hide_at_ : next_frame_;
        if (showing_ && court_) deadline = std::min(deadline, next_frame_);
        if (!showing_ && more_to_show()) deadline = std::min(deadline, appearance_time(shown_));
        if (finger_active()) deadline = std::min(deadline, next_finger_check_);
        return std::min(deadline, next_upkeep_);
    }

    void record_key(KeyMotion motion, const std::string& key, Clock::time_point at) {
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
        // A run may end before its first picture, and the index would then be -1. The last
        // appearance is printed here because no later one came to trigger its line in
        // show_release.
        if (!report.appearances.empty())
            print_appearance(static_cast<int>(report.appearances.size()) - 1);
        if (options_.hold_key) out_ << format_hold_line(report, *options_.hold_key) << std::endl;
        out_ << format_early_line(report) << std::endl;
        screen_.write_report_lines(out_);
        out_ << format_summary_line(report) << std::endl;
    }

    const SimOptions& options_;
    SimScreen& screen_;
    const std::atomic<bool>& stop_;
    std::ostream& out_;
    // Must stay declared before frame_, which is cloned from it: members are initialised in
    // declaration order.
    const cv::Mat background_;
    cv::Mat frame_;
    const KeySink keys_;
    std::optional<CourtScene> court_;
    Clock::time_point start_;
    RunRecord record_;
    Clock::time_point first_appearance_;
    Clock::time_point next_frame_;
    Clock::time_point hide_at_;
    // Starts at the clock's epoch, so the first step checks the key at once.
    Clock::time_point next_finger_check_;
    Clock::time_point next_upkeep_ = Clock::time_point::max();
    std::optional<Clock::time_point> key_up_since_;
    int shown_ = 0;
    bool showing_ = false;
};

}  // namespace

void run_meter(const SimOptions& options, SimScreen& screen, const std::atomic<bool>& stop,
               std::ostream& out) {
    MeterRun run(options, screen, stop, out);
    run.run();
}

}  // namespace meter_sim
