// The power-throttling opt-outs are asked one flag at a time: a system that
// refuses one (Windows 10 has no timer-resolution flag) keeps the other.
#include "platform/win32/power_throttling.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::win32 {
namespace {

TEST(PowerThrottling, EachOptOutIsAskedOnItsOwnAndSaid) {
    struct Case {
        const char* system;
        bool has_call;
        std::vector<ThrottlingFlag> accepted;
        bool speed_off;
        bool timer_kept;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"Windows 11",
         true,
         {ThrottlingFlag::ExecutionSpeed, ThrottlingFlag::IgnoreTimerResolution},
         true,
         true,
         "电源节流: 已关闭执行速度节流；窗口最小化时仍保持 1 ms 计时精度"},
        {"Windows 10 refuses the Windows 11 flag",
         true,
         {ThrottlingFlag::ExecutionSpeed},
         true,
         false,
         "电源节流: 已关闭执行速度节流；计时精度节流无法关闭（Windows 11 才有此项）"},
        {"refuses both",
         true,
         {},
         false,
         false,
         "电源节流: 无法关闭执行速度节流（后台时可能被移到节能核心）；计时精度节流无法关闭（"
         "Windows 11 才有此项）"},
        {"no such call",
         false,
         {},
         false,
         false,
         "电源节流: 此系统无法设置（Windows 8 之前），保持系统默认"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        std::vector<ThrottlingFlag> asked;
        ThrottlingOptOutCall call;
        if (c.has_call) {
            call = [&asked, &c](ThrottlingFlag flag) {
                asked.push_back(flag);
                for (const ThrottlingFlag accepted : c.accepted) {
                    if (accepted == flag) return true;
                }
                return false;
            };
        }
        const ThrottlingOutcome outcome = opt_out_of_power_throttling(call);
        EXPECT_EQ(outcome.execution_speed_off, c.speed_off);
        EXPECT_EQ(outcome.timer_resolution_kept, c.timer_kept);
        EXPECT_EQ(describe_throttling(outcome), c.text);
        if (c.has_call) {
            // Both asked, each alone: a refusal of one cannot take the other with it.
            EXPECT_EQ(asked, (std::vector<ThrottlingFlag>{ThrottlingFlag::ExecutionSpeed,
                                                          ThrottlingFlag::IgnoreTimerResolution}));
        }
    }
}

TEST(PowerThrottling, TheSystemsAnswerIsSaidWhateverItIs) {
    const std::string text =
        describe_throttling(opt_out_of_power_throttling(system_throttling_call()));
    EXPECT_EQ(text.rfind("电源节流: ", 0), 0u) << text;
}

}  // namespace
}  // namespace platform::win32
