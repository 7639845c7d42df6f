#include "detection/report/status_updater.h"

#include <cmath>
#include <optional>
#include <string>

#include "common/text_format.h"

namespace detection {

void StatusUpdater::maybe_update(EngineContext& engine, const Sample& sample, double now_s,
                                 const std::function<double()>& exact_score) {
    if (now_s - last_status_time_s_ < STATUS_INTERVAL_S) return;
    std::optional<double> score;
    if (sample.score_exact || !exact_score) {
        score = sample.score;
        far_below_score_time_s_ = -1.0;
    } else if (far_below_score_time_s_ < 0.0 ||
               now_s - far_below_score_time_s_ >= FAR_BELOW_SCORE_INTERVAL_S) {
        score = exact_score();
        far_below_score_time_s_ = now_s;
    }
    DetectionView& view = engine.services.view;
    if (sample.found) {
        view.set_status_text("找到匹配! 屏幕坐标: (" + std::to_string(sample.screen.x) + ", " +
                             std::to_string(sample.screen.y) + ")");
        if (engine.services.state.settings()->show_match_notification) view.show_alert();
    } else {
        const platform::DesktopRect& r = sample.region;
        view.set_status_text("搜索中... 区域: (" + std::to_string(r.x) + ", " +
                             std::to_string(r.y) + ", " + std::to_string(r.width) + "x" +
                             std::to_string(r.height) + ")");
        view.hide_alert();  // whatever the banner box says
    }
    if (score && std::abs(*score - last_shown_score_) > SCORE_TEXT_STEP) {
        view.set_match_value_text("匹配度: " + common::format_fixed(*score, 2));
        last_shown_score_ = *score;
    }
    last_status_time_s_ = now_s;
}

}  // namespace detection
