#include "detection/report/performance_text.h"

#include <string_view>

#include "common/text_format.h"

namespace detection {
namespace {

constexpr double FINE_BELOW_MS = 10.0;
constexpr double PERCENT = 100.0;
constexpr std::string_view GRAB_METHOD_PREFIX = "截图方式: ";

std::string count_text(std::size_t count) {
    return std::to_string(count);
}

// "p50 2.10 ms，p99 4.80 ms（近一分钟 5230 次）", or what is missing.
std::string summary_text(const FigureSummary& summary, const char* unit) {
    if (summary.count == 0) return "近一分钟没有记录";
    return "p50 " + milliseconds_text(summary.p50) + "，p99 " + milliseconds_text(summary.p99) +
           "（近一分钟 " + count_text(summary.count) + " " + unit + "）";
}

std::string grab_method_text(const std::string& description) {
    if (description.empty()) return "尚未开始识别";
    if (std::string_view(description).starts_with(GRAB_METHOD_PREFIX)) {
        return description.substr(GRAB_METHOD_PREFIX.size());
    }
    return description;
}

std::string repeated_share_text(const PerformanceSnapshot& snapshot) {
    const std::size_t total = snapshot.matched_frames + snapshot.repeated_frames;
    if (total == 0) return "近一分钟没有记录";
    const double share =
        PERCENT * static_cast<double>(snapshot.repeated_frames) / static_cast<double>(total);
    return common::format_fixed(share, 1) + "%（近一分钟 " + count_text(total) + " 帧中 " +
           count_text(snapshot.repeated_frames) + " 帧）";
}

std::string still_warning_text(const PerformanceSnapshot& snapshot) {
    std::string text = std::to_string(snapshot.still_warnings) + " 次";
    if (snapshot.still_warning_shown) text += "（正在提示）";
    return text;
}

std::string wait_title(std::chrono::milliseconds requested) {
    return "等待 " + std::to_string(requested.count()) + " ms 实际";
}

}  // namespace

std::string milliseconds_text(double ms) {
    return common::format_fixed(ms, ms < FINE_BELOW_MS ? 2 : 1) + " ms";
}

std::vector<FigureLine> performance_lines(const PerformanceSnapshot& snapshot,
                                          const WaitProbe::Summary& waits,
                                          platform::TimerResolution resolution) {
    return {
        {"截图方式", grab_method_text(snapshot.grab_method)},
        {"帧率", common::format_fixed(snapshot.frames_per_s, 1) + " 帧/秒"},
        {"跳过未变画面", repeated_share_text(snapshot)},
        {"截图耗时", summary_text(snapshot.grab_ms, "次")},
        {"判定耗时", summary_text(snapshot.decision_ms, "帧")},
        {"画面→按键", summary_text(snapshot.picture_to_key_ms, "次触发")},
        {wait_title(SHORT_PROBE_WAIT), summary_text(waits.short_wait_ms, "次")},
        {wait_title(LONG_PROBE_WAIT), summary_text(waits.long_wait_ms, "次")},
        {"等待方式", timer_resolution_text(resolution)},
        {"键盘钩子重装", std::to_string(snapshot.hook_reinstalls) + " 次"},
        {"画面静止警告", still_warning_text(snapshot)},
    };
}

}  // namespace detection
