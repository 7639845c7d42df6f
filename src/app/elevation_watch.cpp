/*
 * Polls on a timer but reports only changes: warning_shown_ holds the last result, so the sink is
 * called once when the warning starts and once, with an empty string, when it ends.
 */
#include "app/elevation_watch.h"

#include "common/console.h"

namespace app {

const char* const ElevationWatch::WARNING =
    "警告: 前台程序以管理员身份运行，Windows 会丢弃本程序发出的按键。"
    "请关闭本程序，右键 meterlock.exe 选择“以管理员身份运行”后再试。";

ElevationWatch::ElevationWatch(Probe probe, RunningQuery running, WarningSink show_warning,
                               QObject* parent)
    : QObject(parent),
      probe_(std::move(probe)),
      running_(std::move(running)),
      show_warning_(std::move(show_warning)) {
    timer_.setInterval(CHECK_INTERVAL_MS);
    connect(&timer_, &QTimer::timeout, this, [this] { check(); });
    if (probe_) timer_.start();
}

void ElevationWatch::check() {
    // The running query comes first, so no probe is made between runs; a run's end gives false and
    // thereby clears a shown warning.
    const bool elevated = running_() && probe_() == platform::ForegroundAccess::Elevated;
    if (elevated == warning_shown_) return;
    warning_shown_ = elevated;
    if (elevated) {
        common::stdout_console().print_line(WARNING);
        show_warning_(QString::fromUtf8(WARNING));
    } else {
        show_warning_(QString());
    }
}

}  // namespace app
