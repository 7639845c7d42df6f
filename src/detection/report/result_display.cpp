#include "detection/report/result_display.h"

#include <chrono>
#include <exception>
#include <optional>

#include "common/text_format.h"
#include "detection/frame/set_decision.h"
#include "detection/frame/template_matcher.h"
#include "detection/react/match_reaction.h"
#include "detection/report/live_preview.h"
#include "detection/report/match_marking.h"
#include "detection/report/status_updater.h"
#include "detection/required_number.h"

namespace detection {
namespace {

// The preview window takes the region size entered at the moment it opens.
cv::Size entered_region_size(const DetectionState& state) {
    const settings::RegionTexts region = state.settings()->region;
    return {required_int(region.width), required_int(region.height)};
}

StatusUpdater::Sample sample_of(const MatchResult& result) {
    return {result.match_found, result.screen_coords, result.frame_data.region, result.max_val,
            result.score_exact};
}

}  // namespace

ScoreSample score_sample_of(const MatchResult& result, double time_s) {
    ScoreSample sample;
    sample.time_s = time_s;
    sample.score = result.max_val;
    sample.far_below = !result.score_exact;
    sample.template_index = result.template_index;
    sample.proofs = result.proofs;
    return sample;
}

double exact_score(const MatchResult& result) {
    if (result.score_exact || !result.matched_template) return result.max_val;
    if (result.templates) return best_exact_score(result.frame_data.original, *result.templates);
    return pyramid_template_matching(result.frame_data.original, *result.matched_template).score;
}

void display_result_thread(EngineContext& engine, RunContext& run) {
    EngineServices& s = engine.services;
    try {
        const double start_s = s.clock.now_s();
        StatusUpdater status(start_s);
        LivePreview preview(start_s);
        cv::Mat last_match_image;
        const auto window_size = [&s] { return entered_region_size(s.state); };
        while (!run.stop_event.is_set()) {
            try {
                std::optional<MatchResult> result =
                    run.result_queue.get_for(std::chrono::duration<double>(QUEUE_WAIT_S));
                // A result taken just as the run stops gets no reaction: nothing
                // of this run may act after the stop press.
                if (!result || run.stop_event.is_set()) continue;
                const double now_s = s.clock.now_s();
                if (result->match_found) {
                    last_match_image =
                        marked_copy(result->frame_data.original, result->img_rel_coords);
                    if (!result->reacted) react_to_match(engine, *result, now_s);
                }
                status.maybe_update(engine, sample_of(*result), now_s,
                                    [&result] { return exact_score(*result); });
                s.view.record_score(score_sample_of(*result, result->frame_data.timestamp));
                preview.update(engine, window_size, last_match_image, now_s);
            } catch (const std::exception& failure) {
                s.console.print_line("显示线程错误: " + common::describe_failure(failure));
                s.view.show_run_failure("显示线程错误: " + common::describe_failure(failure));
                s.clock.pause(run.stop_event, DISPLAY_FAILURE_PAUSE_S);
            }
        }
        preview.close(engine);
        s.view.hide_alert();
    } catch (const std::exception& failure) {
        s.view.set_status_text(
            common::failure_with_details("显示线程错误: ", failure, "display_result_thread"));
    }
}

}  // namespace detection
