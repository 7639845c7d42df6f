#pragma once

#include <string>
#include <vector>

#include "detection/report/performance_figures.h"
#include "detection/report/wait_probe.h"
#include "platform/precise_wait.h"

namespace detection {

// One line of the performance window: "帧率" and "98.5 帧/秒".
struct FigureLine {
    std::string title;
    std::string value;
};

// The window's lines, in its order, for the engine's figures and the wait
// probe's (the same lines go to the clipboard as "title: value").
std::vector<FigureLine> performance_lines(const PerformanceSnapshot& snapshot,
                                          const WaitProbe::Summary& waits,
                                          platform::TimerResolution resolution);

// "2.35 ms" below 10 ms, "12.4 ms" from there.
std::string milliseconds_text(double ms);

}  // namespace detection
