#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "common/console.h"
#include "detection/clock.h"
#include "detection/detection_state.h"
#include "detection/detection_view.h"
#include "detection/frame/fps_meter.h"
#include "detection/frame/frame_counts.h"
#include "detection/gui_scheduler.h"
#include "detection/react/match_cooldown.h"
#include "detection/react/stage_times.h"
#include "detection/report/performance_figures.h"
#include "detection/run/run_state.h"
#include "keys/key_reaction.h"
#include "platform/screen_changes.h"
#include "platform/screen_grabber.h"

namespace detection {

// Opens the screen grabber of a run (platform::open_screen_grabber in the
// program, a fake in tests). Throws platform::PlatformError when it cannot.
using GrabberFactory = std::function<std::unique_ptr<platform::ScreenGrabber>()>;

// Opens the watch of drawing into a region for a run's grab loop
// (platform::open_screen_change_watch in the program). Empty: the loop grabs
// on its timer.
using ChangeWatchFactory =
    std::function<platform::ScreenChangeSupport(const platform::DesktopRect& region)>;

// What the detection threads and run control need from the program. Everything
// referred to outlives run control, which joins every thread before it goes.
struct EngineServices {
    DetectionState& state;
    DetectionView& view;
    GuiScheduler& scheduler;
    keys::KeyReaction& keys;
    common::Console& console;
    Clock& clock;
    GrabberFactory open_grabber;
    ChangeWatchFactory open_change_watch = {};
};

// The services plus the engine state that outlives runs: the run state, the
// frame-rate readout, the performance figures and the match cooldown. Owned by run control; the
// threads of every run use it by reference.
struct EngineContext {
    explicit EngineContext(EngineServices engine_services)
        : services(std::move(engine_services)),
          fps(services.clock.now_s()),
          performance(services.clock.now_s()) {}

    EngineServices services;
    RunState run_state;
    FpsMeter fps;
    FrameCounts frame_counts;        // matched and skipped frames, for the readout's tooltip
    PerformanceFigures performance;  // for the performance window
    MatchCooldown cooldown;
    // Per-reaction stage figures for the benchmark; null unless asked for.
    std::shared_ptr<StageLog> stage_log = StageLog::from_environment();
};

}  // namespace detection
