#include "detection/frame/grab_trigger.h"

#include <chrono>
#include <cmath>
#include <exception>
#include <utility>

#include "detection/clock.h"
#include "detection/engine_context.h"
#include "detection/stop_signal.h"

namespace detection {
namespace {

constexpr double MS_PER_S = 1000.0;

std::string describe_mode(const platform::ScreenChangeSupport& support, double period_s) {
    if (support.watch) return "截图方式: 画面变化时截图（X11 DAMAGE）";
    const std::string pace =
        period_s > 0.0 ? "每 " + std::to_string(std::lround(period_s * MS_PER_S)) + " ms 定时截图"
                       : "连续截图";
    const std::string reason =
        support.unavailable_reason.empty() ? "" : "（" + support.unavailable_reason + "）";
    return "截图方式: " + pace + reason;
}

}  // namespace

GrabTrigger::GrabTrigger(platform::ScreenChangeSupport support, double period_s)
    : period_s_(period_s), description_(describe_mode(support, period_s)) {
    watch_ = std::move(support.watch);
}

bool GrabTrigger::wait_for_next_grab(Clock& clock, const StopSignal& stop,
                                     double last_grab_start_s) {
    if (stop.is_set()) return false;
    if (watch_) {
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                  std::chrono::duration<double>(CHANGELESS_GRAB_PERIOD_S));
        return watch_->wait_for_change(deadline, &stop.wake_event()) !=
                   platform::ChangeWait::Woken &&
               !stop.is_set();
    }
    if (last_grab_start_s >= 0.0) {
        const double left_s = last_grab_start_s + period_s_ - clock.now_s();
        if (left_s > 0.0) clock.pause(stop, left_s);
    }
    return !stop.is_set();
}

GrabTrigger open_grab_trigger(EngineContext& engine, const platform::DesktopRect& region,
                              double period_s) {
    EngineServices& s = engine.services;
    platform::ScreenChangeSupport support;
    if (s.open_change_watch) {
        try {
            support = s.open_change_watch(region);
        } catch (const std::exception& failure) {
            support = {nullptr, failure.what()};
        }
    }
    GrabTrigger trigger(std::move(support), period_s);
    s.console.print_line(trigger.description());
    s.view.set_status_tooltip(trigger.description());
    engine.performance.set_grab_method(trigger.description());
    return trigger;
}

}  // namespace detection
