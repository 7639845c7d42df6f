#include "detection/frame/capture_worker.h"

#include <chrono>
#include <exception>
#include <memory>
#include <utility>

#include "common/text_format.h"
#include "detection/frame/fps_update.h"
#include "detection/frame/grab_trigger.h"
#include "detection/frame/repeated_frame.h"
#include "detection/frame/still_frame_watch.h"
#include "detection/run/region_reading.h"
#include "detection/run/validation.h"
#include "imaging/frame_conversion.h"

namespace detection {
namespace {

// Grabs just in time: once a worker waits for a frame and the trigger says a
// grab is due (the region was drawn into, or FRAME_PERIOD_S has passed since
// the last grab began where drawing is not reported). A frame grabbed while
// every worker is busy would wait in the queue and be older when its match
// begins; a frame grabbed the moment a worker is free is matched at once.
// Drawing while the workers are busy is kept by the trigger: the grab after it
// shows the latest picture.
void capture_frames(EngineContext& engine, RunContext& run, const platform::DesktopRect& region,
                    platform::ScreenGrabber& grabber, GrabTrigger& trigger) {
    EngineServices& s = engine.services;
    const auto demand_wait = std::chrono::duration<double>(QUEUE_WAIT_S);
    StillFrameWatch still_frames;
    GrabSequence grabs;
    double last_grab_start_s = -1.0;
    while (!run.stop_event.is_set()) {
        try {
            if (!run.frame_queue.wait_for_demand(demand_wait)) continue;
            if (!trigger.wait_for_next_grab(s.clock, run.stop_event, last_grab_start_s)) break;
            const double frame_start_s = s.clock.now_s();
            last_grab_start_s = frame_start_s;
            const TriggeredGrab grab = trigger.grab(grabber, region, s.clock);
            FrameData frame{imaging::bgr_from_grab(*grab.image), s.clock.now_s(), region, {}, {}};
            frame.stages.grab_start_s = frame_start_s;
            frame.stages.grabbed_s = frame.timestamp;
            // The grab's own duration, before the times move to the present.
            engine.performance.record_grab(frame.stages);
            // Where the screen tells when it showed the picture, the frame's
            // times count from then: the stages measure present to key.
            frame.stages.grab_start_s = grab.presented_s.value_or(frame_start_s);
            frame.timestamp = grab.presented_s.value_or(frame.timestamp);
            frame.grab = grabs.next(frame.original);
            watch_still_frames(engine, still_frames, frame.original, frame.grab, frame.timestamp);
            const std::shared_ptr<FrameSink> sink = s.state.frame_sink();
            if (sink) {
                // Shares the pixels: the frame is never changed once built.
                const cv::Mat shared = frame.original;
                const double timestamp_s = frame.timestamp;
                run.frame_queue.put_dropping_oldest(std::move(frame));
                sink->on_frame(shared, timestamp_s);
            } else {
                run.frame_queue.put_dropping_oldest(std::move(frame));
            }
            update_fps(engine);
        } catch (const std::exception& failure) {
            s.console.print_line("截图错误: " + common::describe_failure(failure));
            s.view.show_run_failure("截图错误: " + common::describe_failure(failure));
            if (!run.stop_event.is_set()) s.clock.pause(run.stop_event, CAPTURE_FAILURE_PAUSE_S);
        }
    }
    end_still_frame_watch(engine, still_frames);
    log_frame_totals(engine.frame_counts);
}

}  // namespace

void capture_screen_thread(EngineContext& engine, RunContext& run) {
    EngineServices& s = engine.services;
    try {
        // One record for the check and the run: the region holds for the whole run.
        const std::shared_ptr<const settings::SettingsState> settings = s.state.settings();
        if (!validate_inputs(*settings, s.view)) {
            run.stop();
            if (engine.run_state.end_run_from_thread(run.id)) {
                s.view.set_start_button_text("开启识别");
                s.view.set_fps_text(IDLE_FPS_TEXT);
            }
            return;
        }
        const platform::DesktopRect region = read_region(settings->region);
        const std::unique_ptr<platform::ScreenGrabber> grabber = s.open_grabber();
        GrabTrigger trigger = open_grab_trigger(engine, region, FRAME_PERIOD_S);
        capture_frames(engine, run, region, *grabber, trigger);
    } catch (const std::exception& failure) {
        s.view.set_status_text(
            common::failure_with_details("截图线程错误: ", failure, "capture_screen_thread"));
    }
}

}  // namespace detection
