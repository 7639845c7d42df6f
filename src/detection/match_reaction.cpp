/*
 * Takes a match through the cooldown, presses the back key, then reads which configured keys are
 * held and releases each at the match's screen position.
 */
#include "detection/match_reaction.h"

#include <string>
#include <vector>

#include "detection/text_format.h"

namespace detection {

void react_to_match(EngineContext& engine, const MatchResult& found, double now_s) {
    common::Console& console = engine.services.console;
    // An accepting call also restarts the cooldown, so ask once per match: a second call with the
    // same now_s would be refused.
    const MatchCooldown::Decision decision = engine.cooldown.try_accept(now_s);
    if (!decision.accepted) {
        console.print_line("匹配成功但在冷却期内，跳过本次触发（剩余冷却: " +
                           format_fixed(decision.remaining_s, 2) + "秒）");
        return;
    }
    keys::KeyReaction& keys = engine.services.keys;
    const ScreenPoint at = found.screen_coords;
    keys.press_back_key();
    const std::vector<keys::PressedKey> held = keys.get_pressed_configured_keys();
    // The back key has already been pressed here; an empty list only skips the releases.
    if (held.empty()) {
        console.print_line(
            "检测到匹配，但没有检测到可松开的按键（可能未按下或正在被屏蔽），位置: 屏幕(" +
            std::to_string(at.x) + ", " + std::to_string(at.y) + ")");
        return;
    }
    for (const keys::PressedKey& key : held) {
        keys.release_specific_key(key.type, key, at.x, at.y);
    }
}

}  // namespace detection
