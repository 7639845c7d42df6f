#pragma once

#include <functional>

#include <QObject>
#include <QString>
#include <QTimer>

#include "platform/foreground.h"

namespace app {

// While detection runs, asks once a second whether the foreground window's
// process runs at a higher integrity level than this program (the platform
// opens that process only when the foreground changes) (a game started
// as administrator): Windows then drops every injected key without an error.
// When it starts to, the warning with the hint to run the tool as
// administrator goes to the console once and stays under the status text
// until the foreground is reachable again or the run ends. GUI thread only.
class ElevationWatch final : public QObject {
    Q_OBJECT
  public:
    static constexpr int CHECK_INTERVAL_MS = 1000;
    static const char* const WARNING;

    using Probe = std::function<platform::ForegroundAccess()>;
    using RunningQuery = std::function<bool()>;
    using WarningSink = std::function<void(const QString& warning)>;  // empty: clear

    ElevationWatch(Probe probe, RunningQuery running, WarningSink show_warning, QObject* parent);

    // One check, as the timer makes it.
    void check();
    bool warning_shown() const noexcept { return warning_shown_; }

  private:
    Probe probe_;
    RunningQuery running_;
    WarningSink show_warning_;
    QTimer timer_;
    bool warning_shown_ = false;
};

}  // namespace app
