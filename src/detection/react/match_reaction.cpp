#include "detection/react/match_reaction.h"

#include <string>
#include <vector>

#include "common/console.h"
#include "common/text_format.h"
#include "common/time_units.h"
#include "platform/thread_priority.h"

namespace detection {

using common::MS_PER_S;

namespace {

double latency_ms_since(double frame_s, double event_s) {
    return (event_s - frame_s) * MS_PER_S;
}

// The window's side of an accepted match: the banner (held long enough to be
// seen), the plot's reaction mark and, when the key could not be sent, the
// failure. Posted after the key, which must not wait for any of it.
void announce_reaction(EngineContext& engine, const MatchResult& found, keys::BackKeyTap tap,
                       double tap_start_s) {
    EngineServices& s = engine.services;
    if (s.state.settings()->show_match_notification) {
        s.view.set_alert_text(banner_text(found.templates.get(), found.template_index));
        s.view.show_alert_for_reaction();
    }
    const double frame_s = found.frame_data.timestamp;
    const double released_s = found.frame_data.stages.keys_released_s;
    ScoreSample mark;
    mark.kind = ScoreSample::Kind::Reaction;
    mark.time_s = frame_s;
    mark.score = found.max_val;
    mark.template_index = found.template_index;
    // The press goes out at the start of the tap; the release follows 50 ms later.
    mark.latency_ms =
        tap == keys::BackKeyTap::Sent ? latency_ms_since(frame_s, tap_start_s) : NO_LATENCY_MS;
    mark.release_latency_ms =
        released_s > 0.0 ? latency_ms_since(frame_s, released_s) : NO_LATENCY_MS;
    s.view.record_score(mark);
    if (const std::string name = template_name_of(found); !name.empty()) {
        s.view.set_status_template_note("最近触发的模板: " + name);
    }
    if (tap == keys::BackKeyTap::Failed) s.view.show_run_failure("背身键发送失败（详见控制台）");
}

}  // namespace

void react_to_match(EngineContext& engine, MatchResult& found, double now_s) {
    common::Console& console = engine.services.console;
    const MatchCooldown::Decision decision = engine.cooldown.try_accept(now_s);
    if (!decision.accepted) {
        console.print_line("匹配成功但在冷却期内，跳过本次触发（剩余冷却: " +
                           common::format_fixed(decision.remaining_s, 2) + "秒）");
        return;
    }
    // The keys go out at the capture's priority, even from a matching worker.
    const platform::UrgentSection urgent;
    keys::KeyReaction& keys = engine.services.keys;
    const ScreenPoint at = found.screen_coords;
    // Nothing between the match and the last key event may wait on the console
    // or a file: this thread's lines go out after the keys, in their order.
    common::HeldLines held_lines;
    const double tap_start_s = engine.services.clock.now_s();
    const keys::BackKeyTap tap = keys.press_back_key();
    StageTimes& stages = found.frame_data.stages;
    stages.reaction_start_s = now_s;
    if (tap == keys::BackKeyTap::Sent) stages.key_down_s = keys.last_key_down_s();
    const std::vector<keys::PressedKey> held = keys.get_pressed_configured_keys();
    if (held.empty()) {
        console.print_line(
            "检测到匹配，但没有检测到可松开的按键（可能未按下或正在被屏蔽），位置: 屏幕(" +
            std::to_string(at.x) + ", " + std::to_string(at.y) + ")");
    }
    // The tap returns after the back key's key-up: with no held key released,
    // that is the reaction's last key event.
    if (tap == keys::BackKeyTap::Sent) stages.keys_released_s = engine.services.clock.now_s();
    std::vector<std::string> failed_releases;
    for (const keys::PressedKey& key : held) {
        if (keys.release_specific_key(key.type, key, at.x, at.y) == keys::HeldKeyRelease::Failed) {
            failed_releases.push_back(key.display);
        } else {
            stages.keys_released_s = engine.services.clock.now_s();
        }
    }
    // Which template of the set it was: after the reaction's own lines.
    if (const std::string name = template_name_of(found); !name.empty()) {
        console.print_line("匹配模板: " + name);
    }
    held_lines.release();
    if (tap == keys::BackKeyTap::Sent) {
        engine.performance.record_reaction(stages);
        if (engine.stage_log) engine.stage_log->write(stages);
    }
    announce_reaction(engine, found, tap, tap_start_s);
    for (const std::string& display : failed_releases) {
        engine.services.view.show_run_failure("松开按键失败: " + display + "（详见控制台）");
    }
}

}  // namespace detection
