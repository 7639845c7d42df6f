#include "detection/frame/matching_worker.h"

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "common/text_format.h"
#include "detection/frame/decision_pace.h"
#include "detection/frame/set_decision.h"
#include "detection/react/match_reaction.h"
#include "detection/required_number.h"
#include "detection/template_missing.h"

namespace detection {
namespace {

void match_one_frame(EngineContext& engine, RunContext& run, FrameData frame, int thread_id) {
    // One reference for the whole frame: a template set installed meanwhile is
    // picked up with the next frame, never halfway.
    const std::shared_ptr<const TemplateSet> templates = engine.services.state.template_set();
    if (!templates) throw TemplateMissing();
    // Read afresh for every frame; the matcher needs it to decide the frame
    // (exact scores near and above it, a proof for frames far below it).
    const double threshold = engine.services.state.usable_threshold();
    // A grab that repeats the picture decided last (any worker's) gets that
    // decision: the cooldown, reactions and status then go exactly as if it
    // had been matched again.
    SetDecision decided;
    FrameKind kind = FrameKind::Matched;
    if (const auto same = run.decisions.reuse(frame.grab, templates, threshold)) {
        decided = *same;
        kind = FrameKind::Repeated;
    } else {
        decided = decide_frame_against_set(frame.original, *templates, threshold,
                                           engine.services.state.score_band());
        run.decisions.remember(frame.grab, templates, threshold, decided);
    }
    engine.frame_counts.record(kind);
    Clock& clock = engine.services.clock;
    frame.stages.decided_s = clock.now_s();
    engine.performance.record_decision(kind, frame.stages);
    if (kind == FrameKind::Matched) {
        watch_decision_pace(engine, run.pace, frame.stages, templates->size());
    }
    MatchResult result =
        classify_set_decision(std::move(frame), decided, templates, threshold, thread_id);
    // The worker that found the match reacts at once: handing the result to
    // another thread first would cost a wake-up on the way to the key. A result
    // found just as the run stops gets no reaction.
    if (result.match_found && !run.stop_event.is_set()) {
        react_to_match(engine, result, clock.now_s());
        result.reacted = true;
    }
    run.result_queue.try_put(std::move(result));
}

}  // namespace

void matching_thread(EngineContext& engine, RunContext& run, int thread_id) {
    EngineServices& s = engine.services;
    const std::string prefix = "匹配线程 " + std::to_string(thread_id) + " 错误: ";
    try {
        while (!run.stop_event.is_set()) {
            try {
                // The newest frame: when the workers fall behind, older frames
                // would only make the key come late, so they are dropped.
                std::optional<FrameData> frame =
                    run.frame_queue.get_newest_for(std::chrono::duration<double>(QUEUE_WAIT_S));
                if (!frame) continue;
                frame->stages.taken_s = s.clock.now_s();
                match_one_frame(engine, run, std::move(*frame), thread_id);
            } catch (const std::exception& failure) {
                s.console.print_line(prefix + common::describe_failure(failure));
                s.view.show_run_failure(prefix + common::describe_failure(failure));
                s.clock.pause(run.stop_event, MATCHING_FAILURE_PAUSE_S);
            }
        }
    } catch (const std::exception& failure) {
        s.console.print_line(common::failure_with_details(prefix, failure, "matching_thread"));
    }
}

}  // namespace detection
