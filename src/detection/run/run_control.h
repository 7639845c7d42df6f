#pragma once

// Start here. A frame's way through the engine, file by file:
//   run/run_control       the start button: validates (run/validation,
//                         run/region_reading), then starts a run's threads
//                         around one run/run_context (its stop signal, queues)
//   frame/capture_worker  grabs the region (platform/screen_grabber), converts
//                         it (imaging/frame_conversion), hands it to the frame
//                         sink (template capture) and the frame queue
//   frame/matching_worker decides each frame against the template of that
//                         moment (frame/template_matcher over matching/) and
//                         classifies it (frame/match_classification)
//   react/match_reaction  on a match outside react/match_cooldown: the back
//                         key, the release of the held keys and their 2 s
//                         block (keys/), stamped in react/stage_times
//   report/result_display status, banner, score plot feed and live preview,
//                         through the view (detection_view.h) at a limited rate
// run/single_thread_loop does the same in one thread, frame after frame.
// What the engine needs from the program is at the folder's root:
// engine_context.h (services), detection_view.h, gui_scheduler.h, frame_sink.h,
// image_windows.h; detection_state.h is the state the GUI thread publishes.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "detection/engine_context.h"
#include "detection/run/run_context.h"
#include "platform/thread_priority.h"

namespace detection {

inline constexpr int MIN_MATCHING_THREADS = 1;
inline constexpr int MAX_MATCHING_THREADS = 16;
inline constexpr std::chrono::milliseconds CLEANUP_DELAY{500};

// Starts and stops detection runs: the start button's command and everything
// that a run's start, stop and clean-up do. Lives on the GUI thread; every
// member function is called there. The threads of a run only post through the
// view and end their run through the run state.
//
// Threads are never detached: each run's threads are kept until they have
// ended and are joined then (after the clean-up of a stop, at the next start,
// and at closing), so no thread outlives the objects that it uses.
class RunControl {
  public:
    explicit RunControl(EngineServices services);
    RunControl(const RunControl&) = delete;
    RunControl& operator=(const RunControl&) = delete;
    RunControl(RunControl&&) = delete;
    RunControl& operator=(RunControl&&) = delete;
    ~RunControl();  // shutdown()

    // The start button: starts a run when Idle, stops it when Running, and does
    // nothing while Stopping (the button is disabled then).
    void toggle_matching();

    // Closing: stops an active run, releases a thread blocked in the input-error
    // dialog, and joins the threads of every run. Nothing runs afterwards.
    void shutdown();

    bool is_running() const noexcept { return engine_.run_state.is_running(); }
    RunPhase phase() const { return engine_.run_state.phase(); }

    // Worker count of the current or last pipeline run.
    int matching_thread_count() const noexcept { return matching_threads_; }
    // Threads of all runs that have not ended yet.
    int live_thread_count() const;
    // Items in the queues of the current or last run.
    std::size_t frame_queue_size() const;
    std::size_t result_queue_size() const;
    // The engine's figures for the performance window (read on the GUI thread).
    const PerformanceFigures& performance() const noexcept { return engine_.performance; }
    PerformanceFigures& performance() noexcept { return engine_.performance; }

  private:
    struct RunThreads {
        std::shared_ptr<RunContext> run;
        std::vector<std::thread> threads;
    };

    void start_run();
    void stop_run();
    // `thread_count`: the workers the record asks for (clamped to 1..16).
    void start_multithread_matching(const std::string& thread_count);
    void fail_start(const std::string& description);
    void spawn(const std::shared_ptr<RunContext>& run, platform::ThreadRole role,
               std::function<void(EngineContext&, RunContext&)> body);
    void schedule_cleanup(std::shared_ptr<RunContext> run, std::chrono::milliseconds delay,
                          std::chrono::milliseconds waited);
    void cleanup_after_stop(const std::shared_ptr<RunContext>& run);
    void join_finished_runs();

    EngineContext engine_;
    std::shared_ptr<RunContext> current_run_;
    std::vector<RunThreads> runs_;
    int matching_threads_ = 0;
    bool shut_down_ = false;
    // The key hook held from a run's start to its stop (see KeyReaction).
    std::shared_ptr<void> run_key_hook_;
    // Scheduled GUI tasks hold a weak reference: they do nothing once run
    // control is gone.
    std::shared_ptr<RunControl*> self_;
};

}  // namespace detection
