// The meter on Windows: the same pictures, timing and report as the X11
// simulator, drawn with GDI; an appearance is timed from the moment GDI has
// put the release picture on the screen to the WM_KEYDOWN of the back key.
#include <algorithm>
#include <chrono>
#include <vector>

#include "meter_sim/meter_picture.h"
#include "meter_sim/meter_run.h"
#include "meter_sim/simulator.h"
#include "meter_sim/win32/gdi_window.h"

namespace meter_sim {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds FOCUS_CHECK_PERIOD{100};
// After the held key's release: how long the key messages still on their way
// are waited for, in slices of DRAIN_SLICE.
constexpr milliseconds DRAIN_TIME{100};
constexpr int DRAIN_SLICE_MS = 10;

// The meter's GDI window. Key messages arrive while messages are pumped; they
// are stamped there and handed on once the pump is done.
class GdiScreen final : public SimScreen {
  public:
    explicit GdiScreen(const SimOptions& options)
        : window_(options.x, options.y, WINDOW_WIDTH_PX, WINDOW_HEIGHT_PX,
                  [this](KeyMotion motion, const std::string& key) {
                      arrived_.push_back({motion, key, Clock::now()});
                  }) {}

    // GDI has drawn the area when put returns, whatever the delivery.
    void put(const cv::Mat& frame_bgr, const cv::Rect& area, Delivery /*delivery*/) override {
        window_.put(frame_bgr, area);
    }

    bool is_key_down(const std::string& key_name) override {
        return GdiWindow::is_key_down(key_name);
    }

    void send_key(const std::string& key_name, KeyMotion motion) override {
        GdiWindow::send_key(key_name, motion);
    }

    ScreenState wait_for_input(Clock::time_point deadline, const cv::Mat& /*frame_bgr*/,
                               const KeySink& keys) override {
        const auto wait = std::chrono::ceil<milliseconds>(deadline - Clock::now());
        const bool closed = window_.pump(static_cast<int>(std::max<long long>(wait.count(), 0)));
        hand_on(keys);
        return closed ? ScreenState::Closed : ScreenState::Open;
    }

    void drain_input(const cv::Mat& /*frame_bgr*/, const KeySink& keys) override {
        const auto drain_until = Clock::now() + DRAIN_TIME;
        while (Clock::now() < drain_until) window_.pump(DRAIN_SLICE_MS);
        hand_on(keys);
    }

    Clock::time_point tend(Clock::time_point now) override {
        if (now >= next_focus_check_) {
            next_focus_check_ = now + FOCUS_CHECK_PERIOD;
            window_.keep_focus();
        }
        return next_focus_check_;
    }

    void write_report_lines(std::ostream& out) override {
        out << "focus_takebacks=" << window_.focus_takebacks() << std::endl;
    }

  private:
    struct ArrivedKey {
        KeyMotion motion;
        std::string key_name;
        Clock::time_point at;
    };

    void hand_on(const KeySink& keys) {
        for (const ArrivedKey& key : arrived_) keys(key.motion, key.key_name, key.at);
        arrived_.clear();
    }

    std::vector<ArrivedKey> arrived_;
    GdiWindow window_;
    Clock::time_point next_focus_check_;
};

}  // namespace

void run_simulator(const SimOptions& options, const std::atomic<bool>& stop, std::ostream& out) {
    GdiScreen screen(options);
    run_meter(options, screen, stop, out);
}

}  // namespace meter_sim
