#include "detection/frame/grab_trigger.h"

#include <chrono>
#include <cmath>
#include <exception>
#include <utility>

#include "common/time_units.h"
#include "detection/clock.h"
#include "detection/engine_context.h"
#include "detection/stop_signal.h"

namespace detection {

using common::MS_PER_S;

namespace {

std::string timed_pace(double period_s) {
    return period_s > 0.0
               ? "每 " + std::to_string(std::lround(period_s * MS_PER_S)) + " ms 定时截图"
               : "连续截图";
}

std::string on_change(const std::string& source) {
    return "截图方式: 画面变化时截图（" + source + "）";
}

std::string timed(double period_s, const std::string& reason) {
    return "截图方式: " + timed_pace(period_s) + (reason.empty() ? "" : "（" + reason + "）");
}

std::string describe_mode(const platform::ScreenChangeSupport& support, double period_s) {
    if (support.watch) return on_change(support.source);
    return timed(period_s, support.unavailable_reason);
}

}  // namespace

GrabTrigger::GrabTrigger(platform::ScreenChangeSupport support, double period_s, Say say)
    : period_s_(period_s), say_(std::move(say)), description_(describe_mode(support, period_s)) {
    watch_ = std::move(support.watch);
}

bool GrabTrigger::wait_for_next_grab(Clock& clock, const StopSignal& stop,
                                     double last_grab_start_s) {
    if (stop.is_set()) return false;
    if (watch_) {
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                  std::chrono::duration<double>(CHANGELESS_GRAB_PERIOD_S));
        const platform::ChangeWait answer = watch_->wait_for_change(deadline, &stop.wake_event());
        say_notice();
        if (answer == platform::ChangeWait::Woken) return false;
        if (answer == platform::ChangeWait::Unwatched) pace(clock, stop, last_grab_start_s);
        return !stop.is_set();
    }
    pace(clock, stop, last_grab_start_s);
    return !stop.is_set();
}

TriggeredGrab GrabTrigger::grab(platform::ScreenGrabber& grabber,
                                const platform::DesktopRect& region, Clock& clock) {
    if (watch_) {
        if (const platform::WatchedPicture* picture = watch_->copied_picture()) {
            TriggeredGrab copied{&picture->image, std::nullopt};
            if (picture->presented) {
                // The present time on the engine's clock, through its age.
                const std::chrono::duration<double> age =
                    std::chrono::steady_clock::now() - *picture->presented;
                copied.presented_s = clock.now_s() - age.count();
            }
            return copied;
        }
    }
    return {&grabber.grab(region.x, region.y, region.width, region.height), std::nullopt};
}

void GrabTrigger::pace(Clock& clock, const StopSignal& stop, double last_grab_start_s) {
    if (last_grab_start_s < 0.0) return;
    const double left_s = last_grab_start_s + period_s_ - clock.now_s();
    if (left_s > 0.0) clock.pause(stop, left_s);
}

void GrabTrigger::say_notice() {
    const std::optional<platform::WatchNotice> notice = watch_->take_notice();
    if (!notice) return;
    description_ = notice->state == platform::WatchState::Watching
                       ? on_change(notice->reason)
                       : timed(period_s_, notice->reason);
    if (say_) say_(description_);
}

GrabTrigger open_grab_trigger(EngineContext& engine, const platform::DesktopRect& region,
                              double period_s) {
    EngineServices& s = engine.services;
    platform::ScreenChangeSupport support;
    if (s.open_change_watch) {
        try {
            support = s.open_change_watch(region);
        } catch (const std::exception& failure) {
            support = {nullptr, failure.what(), {}};
        }
    }
    GrabTrigger trigger(std::move(support), period_s, [&s](const std::string& line) {
        s.console.print_line(line);
        s.view.set_status_tooltip(line);
    });
    s.console.print_line(trigger.description());
    s.view.set_status_tooltip(trigger.description());
    engine.performance.set_grab_method(trigger.description());
    return trigger;
}

}  // namespace detection
