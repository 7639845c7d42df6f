#include "detection/run/single_thread_loop.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "common/text_format.h"
#include "detection/frame/decision_pace.h"
#include "detection/frame/fps_update.h"
#include "detection/frame/grab_trigger.h"
#include "detection/frame/repeated_frame.h"
#include "detection/frame/set_decision.h"
#include "detection/frame/still_frame_watch.h"
#include "detection/react/match_reaction.h"
#include "detection/report/live_preview.h"
#include "detection/report/match_marking.h"
#include "detection/report/result_display.h"
#include "detection/report/status_updater.h"
#include "detection/required_number.h"
#include "detection/run/region_reading.h"
#include "detection/run/validation.h"
#include "detection/template_missing.h"
#include "imaging/frame_conversion.h"

namespace detection {
namespace {

constexpr double BACK_TO_BACK_S = 0.0;

// One frame: grab, match, react, report, preview. Throws on any failure.
void handle_frame(EngineContext& engine, const platform::DesktopRect& region,
                  platform::ScreenGrabber& grabber, GrabTrigger& trigger, StatusUpdater& status,
                  LivePreview& preview, GrabSequence& grabs, RepeatedFrameDecision& repeated,
                  StillFrameWatch& still_frames, DecisionPace& pace) {
    EngineServices& s = engine.services;
    StageTimes stages;
    stages.grab_start_s = s.clock.now_s();
    const TriggeredGrab grabbed = trigger.grab(grabber, region, s.clock);
    cv::Mat image = imaging::bgr_from_grab(*grabbed.image);
    stages.grabbed_s = stages.taken_s = s.clock.now_s();  // no queue in this mode
    engine.performance.record_grab(stages);
    // Counted from the present time where the screen tells it.
    stages.grab_start_s = grabbed.presented_s.value_or(stages.grab_start_s);
    const GrabIdentity grab = grabs.next(image);
    watch_still_frames(engine, still_frames, image, grab, stages.grabbed_s);
    if (const std::shared_ptr<FrameSink> sink = s.state.frame_sink()) {
        // A copy: this loop marks the match on its own frame.
        sink->on_frame(image.clone(), s.clock.now_s());
    }
    const std::shared_ptr<const TemplateSet> templates = s.state.template_set();
    if (!templates) throw TemplateMissing();
    const double threshold = s.state.usable_threshold();
    // A picture that did not change since the last frame gets its decision.
    const std::optional<SetDecision> same = repeated.reuse(grab, templates, threshold);
    const SetDecision decided =
        same ? *same : decide_frame_against_set(image, *templates, threshold, s.state.score_band());
    const FrameKind kind = same ? FrameKind::Repeated : FrameKind::Matched;
    engine.frame_counts.record(kind);
    update_fps(engine);  // this mode counts matched frames
    const double now_s = s.clock.now_s();
    stages.decided_s = now_s;
    engine.performance.record_decision(kind, stages);
    if (kind == FrameKind::Matched) watch_decision_pace(engine, pace, stages, templates->size());
    FrameData frame{image, grabbed.presented_s.value_or(now_s), region, stages, grab};
    MatchResult result = classify_set_decision(std::move(frame), decided, templates, threshold, 0);
    if (!same) repeated.remember(grab, templates, threshold, decided);
    if (result.match_found) {
        react_to_match(engine, result, now_s);
        // The match is marked on the frame itself below: the next grab is
        // compared with the frame as it was grabbed.
        grabs.keep_own_copy();
        mark_match(image, result.img_rel_coords);  // on the frame itself: it is shown live
    }
    status.maybe_update(
        engine,
        {result.match_found, result.screen_coords, region, result.max_val, result.score_exact},
        now_s, [&result] { return exact_score(result); });
    s.view.record_score(score_sample_of(result, now_s));
    preview.update(
        engine, [&region] { return cv::Size(region.width, region.height); }, image, now_s);
}

// `settings`: the record the run was checked against; its region holds for
// the whole run.
void run_loop(EngineContext& engine, RunContext& run, const settings::SettingsState& settings) {
    EngineServices& s = engine.services;
    const platform::DesktopRect region = read_region(settings.region);
    const std::unique_ptr<platform::ScreenGrabber> grabber = s.open_grabber();
    if (const std::shared_ptr<const cv::Mat> templ = s.state.current_template()) {
        s.view.set_status_text("模板大小: " + std::to_string(templ->cols) + "x" +
                               std::to_string(templ->rows));
    }
    const double start_s = s.clock.now_s();
    StatusUpdater status(start_s);
    LivePreview preview(start_s);
    GrabSequence grabs;
    RepeatedFrameDecision repeated;
    StillFrameWatch still_frames;
    // Back to back where drawing on the screen is not reported.
    GrabTrigger trigger = open_grab_trigger(engine, region, BACK_TO_BACK_S);
    while (!run.stop_event.is_set()) {
        try {
            if (!trigger.wait_for_next_grab(s.clock, run.stop_event, -1.0)) break;
            handle_frame(engine, region, *grabber, trigger, status, preview, grabs, repeated,
                         still_frames, run.pace);
        } catch (const std::exception& failure) {
            s.view.set_status_text("截图错误: " + common::describe_failure(failure));
            s.clock.pause(run.stop_event, LOOP_FAILURE_PAUSE_S);
        }
    }
    preview.close(engine);
    s.view.hide_alert();
    end_still_frame_watch(engine, still_frames);
    log_frame_totals(engine.frame_counts);
}

}  // namespace

void screen_template_matching(EngineContext& engine, RunContext& run) {
    EngineServices& s = engine.services;
    try {
        if (!s.state.current_template()) throw TemplateMissing();
        const std::shared_ptr<const settings::SettingsState> settings = s.state.settings();
        if (validate_inputs(*settings, s.view)) {
            run_loop(engine, run, *settings);
        } else {
            run.stop();
        }
    } catch (const std::exception& failure) {
        s.view.set_status_text(
            common::failure_with_details("错误: ", failure, "screen_template_matching"));
    }
    // However the loop ended: the run is over, if it is still the latest one.
    if (engine.run_state.end_run_from_thread(run.id)) {
        s.view.set_start_button_text("开启识别");
        s.view.set_fps_text(IDLE_FPS_TEXT);
    }
}

}  // namespace detection
