/*
 * Runs the meter on an X server by giving run_meter a SimScreen backed by a SimWindow. Frames pass
 * through put, which waits for the server only when the delivery is to be timed. Input comes back
 * through wait_for_input and drain_input, which both use read_events to repaint, keep the focus
 * and hand stamped keys to the sink.
 */
#include "meter_sim/simulator.h"

#include <poll.h>

#include <algorithm>

#include "meter_sim/meter_picture.h"
#include "meter_sim/meter_run.h"
#include "meter_sim/sim_window.h"

namespace meter_sim {
namespace {

constexpr long NANOSECONDS_PER_SECOND = 1'000'000'000;

// The meter's window on an X server: frames go out through the window's image
// and are synced when they are timed; keys are read from the connection.
class X11Screen final : public SimScreen {
  public:
    explicit X11Screen(const SimOptions& options)
        : window_(options.x, options.y, WINDOW_WIDTH_PX, WINDOW_HEIGHT_PX) {}

    void put(const cv::Mat& frame_bgr, const cv::Rect& area, Delivery delivery) override {
        window_.put(frame_bgr, area);
        // The sync returns after the server has handled the image, so a time taken after this call
        // is not too early. Other frames are only sent, which saves the round trip.
        if (delivery == Delivery::Shown) {
            window_.sync();
        } else {
            window_.flush();
        }
    }

    bool is_key_down(const std::string& key_name) override { return window_.is_key_down(key_name); }

    void send_key(const std::string& key_name, KeyMotion motion) override {
        window_.send_key(key_name, motion);
    }

    // Can return before the deadline, as soon as anything arrives, so reaching the deadline may
    // take several calls. The frame is what an exposed window is repainted with. The state
    // returned here is always Open.
    ScreenState wait_for_input(Clock::time_point deadline, const cv::Mat& frame_bgr,
                               const KeySink& keys) override {
        wait_until(deadline);
        read_events(frame_bgr, keys);
        return ScreenState::Open;
    }

    void drain_input(const cv::Mat& frame_bgr, const KeySink& keys) override {
        // The server's reply comes behind the events it sent earlier, so after the sync these can
        // be read without waiting.
        window_.sync();
        read_events(frame_bgr, keys);
    }

  private:
    // Sleeps until the deadline or until the server sends something.
    void wait_until(Clock::time_point deadline) {
        // Events already in Xlib's queue would not wake ppoll, and the wait would then last until
        // the deadline with input at hand.
        if (window_.events_waiting()) return;
        // A deadline already past becomes a zero wait, a mere look at the connection; ppoll
        // rejects a negative time.
        const auto wait = std::max(deadline - Clock::now(), Clock::duration::zero());
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
        // 1.5 s splits into 1 s and 500,000,000 ns. The nanosecond part must stay below one
        // second.
        const timespec timeout{static_cast<time_t>(ns / NANOSECONDS_PER_SECOND),
                               static_cast<long>(ns % NANOSECONDS_PER_SECOND)};
        pollfd fd{window_.connection_fd(), POLLIN, 0};
        // Input, the timeout and a signal all end the wait, and the caller reads events in each
        // case, so the result is not needed.
        ppoll(&fd, 1, &timeout, nullptr);
    }

    void read_events(const cv::Mat& frame_bgr, const KeySink& keys) {
        XEvent event{};
        while (window_.next_event(event)) {
            // Stamped before the event is handled, so that looking up the key's name does not add
            // to the measured latency.
            const auto at = Clock::now();
            // Exposures come in series and count says how many follow. Repainting the whole frame
            // on the last one covers them all.
            if (event.type == Expose && event.xexpose.count == 0) {
                window_.put(frame_bgr, {0, 0, WINDOW_WIDTH_PX, WINDOW_HEIGHT_PX});
                window_.flush();
            } else if (window_.keep_focus(event)) {
                continue;
            } else if (event.type == KeyPress || event.type == KeyRelease) {
                const auto motion = event.type == KeyPress ? KeyMotion::Down : KeyMotion::Up;
                keys(motion, window_.key_name(event.xkey), at);
            }
        }
    }

    SimWindow window_;
};

}  // namespace

void run_simulator(const SimOptions& options, const std::atomic<bool>& stop, std::ostream& out) {
    // The window exists for exactly as long as run_meter runs; a failure to make it leaves here as
    // an exception before the run starts.
    X11Screen screen(options);
    run_meter(options, screen, stop, out);
}

}  // namespace meter_sim
