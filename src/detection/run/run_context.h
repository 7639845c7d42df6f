#pragma once

#include <atomic>
#include <cstddef>

#include "detection/frame/decision_pace.h"
#include "detection/frame/repeated_frame.h"
#include "detection/frame/sync_queue.h"
#include "detection/pipeline_records.h"
#include "detection/run/run_state.h"
#include "detection/stop_signal.h"
#include "platform/precise_wait.h"

namespace detection {

inline constexpr std::size_t FRAME_QUEUE_CAPACITY = 10;
// Longest wait of a run thread on a queue, so that it notices a stop in time.
inline constexpr double QUEUE_WAIT_S = 0.5;

// What belongs to one detection run: its id, its own stop signal and its own
// queues. Shared (shared_ptr) by the run's threads and run control, so a thread
// that ends late still finds its run intact, and a later run starts with fresh
// queues that no earlier thread can reach.
struct RunContext {
    explicit RunContext(RunState::RunId run_id) : id(run_id) {}

    // Fine system timing and no power throttling for as long as the run lives.
    const platform::TimingScope fine_timing;
    const RunState::RunId id;
    StopSignal stop_event;
    SyncQueue<FrameData> frame_queue{FRAME_QUEUE_CAPACITY};
    SyncQueue<MatchResult> result_queue;  // no capacity limit
    // The last decided picture, for grabs that repeat it (any worker).
    RepeatedFrameDecision decisions;
    // Whether the workers decide frames fast enough (said once per run).
    DecisionPace pace;
    std::atomic<int> threads_alive{0};

    // Sets the stop signal and ends the waits on both queues at once, so that
    // every thread of the run notices it without waiting out a timeout.
    void stop() {
        stop_event.set();
        frame_queue.wake_all();
        result_queue.wake_all();
    }
};

}  // namespace detection
