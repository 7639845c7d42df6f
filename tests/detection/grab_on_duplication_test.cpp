// Grabs at the screen's own pace over Desktop Duplication, against the scripted
// duplication: the run's grab trigger as the capture worker uses it (opened
// through the engine's change-watch factory, waited on, grabbed from), the
// watch of the platform layer over the fake, the engine's fake grabber for the
// BitBlt fallback. One table: each row scripts the duplication and checks
// every wait and grab, the grab-method lines and that every acquired frame
// went back.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "detection/frame/capture_worker.h"
#include "detection/frame/grab_trigger.h"
#include "detection/stop_signal.h"
#include "platform/duplication_watch.h"
#include "support/engine_harness.h"
#include "support/fake_platform/fake_duplication.h"
#include "support/recording_console.h"

namespace detection {
namespace {

using namespace std::chrono_literals;
using platform::AcquiredFrame;
using platform::AcquireStatus;
using platform::DesktopRect;
using platform::DuplicationOpenFailure;
using platform::DuplicationUnavailable;
using testing::EngineHarness;

// The harness's region (100, 200, 120 x 90) on the desktop.
constexpr DesktopRect REGION{100, 200, 120, 90};
constexpr DesktopRect INSIDE{150, 230, 20, 10};
constexpr DesktopRect OUTSIDE{400, 200, 300, 300};
// How long before the acquire a scripted frame was presented.
constexpr auto PRESENT_AGE = 250ms;

const std::string ON_CHANGE = "截图方式: 画面变化时截图（DXGI 桌面复制）";
const std::string LOST =
    "截图方式: 每 10 ms 定时截图（DXGI 桌面复制中断：显示模式切换、UAC "
    "提示或全屏切换，正在重新打开）";
const std::string REOPENED = "截图方式: 画面变化时截图（DXGI 桌面复制，已重新打开）";

enum class Got {
    Grabbed,  // the grabber's BitBlt (no present time)
    Copied,   // the watch's copy, counted from its present time
    Stopped,  // the wait ended on the stop signal, nothing grabbed
};

struct Step {
    Got got = Got::Grabbed;
    std::chrono::milliseconds advance{0};  // the duplication's time moves on before the wait
    bool stop_before = false;
    int opens_after = 1;  // duplications opened up to the end of this step
};

// A frame as AcquireNextFrame hands it; `presented` is filled in when scripted.
struct ScriptedFrame {
    AcquireStatus status = AcquireStatus::Frame;
    bool presents = true;  // LastPresentTime non-zero
    std::vector<DesktopRect> dirty;
    std::vector<DesktopRect> moved_to;
};

struct Row {
    const char* name;
    std::vector<std::optional<DuplicationOpenFailure>> opens;  // scripted outcomes of opens
    std::vector<ScriptedFrame> frames;
    std::vector<Step> steps;
    std::vector<std::string> lines;  // the grab-method lines, in order
    int timed_pauses = 0;            // waits paced on the timer (10 ms each)
    bool some_timeouts = false;      // a wait ran out its 0.5 s in acquire slices
};

const Step FIRST{};  // the first wait is due at once: nothing grabbed yet

const std::vector<Row> ROWS = {
    {"a frame that redraws the region is copied",
     {},
     {{AcquireStatus::Frame, true, {INSIDE}, {}}},
     {FIRST, {Got::Copied}},
     {ON_CHANGE}},
    {"a frame that redraws elsewhere is not grabbed",
     {},
     {{AcquireStatus::Frame, true, {OUTSIDE}, {}}},
     {FIRST, {Got::Grabbed}},  // the changeless grab after 0.5 s
     {ON_CHANGE},
     0,
     true},
    {"a rectangle moved into the region is copied",
     {},
     {{AcquireStatus::Frame, true, {OUTSIDE}, {INSIDE}}},
     {FIRST, {Got::Copied}},
     {ON_CHANGE}},
    {"a frame that only moved the pointer is not grabbed",
     {},
     {{AcquireStatus::Frame, false, {}, {}}},
     {FIRST, {Got::Grabbed}},
     {ON_CHANGE},
     0,
     true},
    {"nothing presented: the changeless grab",
     {},
     {},
     {FIRST, {Got::Grabbed}},
     {ON_CHANGE},
     0,
     true},
    {"access lost: timed grabs until it is reopened",
     {std::nullopt, DuplicationOpenFailure{DuplicationUnavailable::NotCurrentlyAvailable, {}}},
     {{AcquireStatus::AccessLost, false, {}, {}}, {AcquireStatus::Frame, true, {INSIDE}, {}}},
     {FIRST,
      {Got::Grabbed},                   // lost: said, then paced
      {Got::Grabbed, 50ms},             // too early to reopen
      {Got::Grabbed, 50ms, false, 2},   // 100 ms: reopening fails
      {Got::Grabbed, 150ms, false, 2},  // 250 ms: the next try is at 300 ms
      {Got::Grabbed, 50ms, false, 3},   // reopened: grabbed at once
      {Got::Copied, 0ms, false, 3}},
     {ON_CHANGE, LOST, REOPENED},
     4},
    {"a stop ends the wait",
     {},
     {{AcquireStatus::Frame, true, {INSIDE}, {}}},
     {FIRST, {Got::Stopped, 0ms, true}},
     {ON_CHANGE}},
    {"not implemented at open: BitBlt on the timer",
     {DuplicationOpenFailure{DuplicationUnavailable::NotImplemented, "DuplicateOutput 0x80004001"}},
     {},
     {{Got::Grabbed, 0ms, false, 1}, {Got::Grabbed, 0ms, false, 1}},
     {"截图方式: 每 10 ms 定时截图（DXGI 桌面复制不可用：系统未实现，如 Wine）"},
     1},
    {"a region across two outputs: BitBlt on the timer",
     {DuplicationOpenFailure{DuplicationUnavailable::AcrossOutputs, {}}},
     {},
     {{Got::Grabbed, 0ms, false, 1}, {Got::Grabbed, 0ms, false, 1}},
     {"截图方式: 每 10 ms 定时截图（DXGI 桌面复制不可用：检测区域跨越两个显示器）"},
     1},
};

std::vector<std::string> method_lines(const test_support::RecordingConsole& console) {
    std::vector<std::string> lines;
    for (const std::string& line : console.lines()) {
        if (line.rfind("截图方式: ", 0) == 0) lines.push_back(line);
    }
    return lines;
}

TEST(GrabOnDuplication, EveryRowWaitsGrabsFallsBackAndReleasesAsScripted) {
    for (const Row& row : ROWS) {
        SCOPED_TRACE(row.name);
        EngineHarness h;
        platform::fake::FakeDuplication duplication;
        for (const auto& outcome : row.opens) duplication.push_open(outcome);
        for (const ScriptedFrame& scripted : row.frames) {
            AcquiredFrame frame;
            frame.status = scripted.status;
            if (scripted.presents) frame.presented = duplication.now() - PRESENT_AGE;
            frame.dirty = scripted.dirty;
            frame.moved_to = scripted.moved_to;
            duplication.push_frame(frame);
        }
        EngineServices services = h.services(h.manual_clock);
        services.open_change_watch = [&duplication](const DesktopRect& region) {
            return platform::open_duplication_watch(duplication.duplication(), region,
                                                    [&duplication] { return duplication.now(); });
        };
        EngineContext engine(services);
        const auto grabber = services.open_grabber();
        StopSignal stop;
        {
            GrabTrigger trigger = open_grab_trigger(engine, REGION, FRAME_PERIOD_S);
            double last_grab_start_s = -1.0;
            for (std::size_t i = 0; i < row.steps.size(); ++i) {
                const Step& step = row.steps[i];
                SCOPED_TRACE("step " + std::to_string(i));
                duplication.advance(step.advance);
                if (step.stop_before) stop.set();
                const int grabs_before = h.screen.grab_count();
                const int copies_before = duplication.copies();
                const bool due =
                    trigger.wait_for_next_grab(h.manual_clock, stop, last_grab_start_s);
                EXPECT_EQ(duplication.opens(), step.opens_after);
                if (step.got == Got::Stopped) {
                    EXPECT_FALSE(due);
                    continue;
                }
                ASSERT_TRUE(due);
                const double start_s = h.manual_clock.now_s();
                last_grab_start_s = start_s;
                const TriggeredGrab grab = trigger.grab(*grabber, REGION, h.manual_clock);
                ASSERT_NE(grab.image, nullptr);
                EXPECT_EQ(grab.image->width, REGION.width);
                EXPECT_EQ(grab.image->height, REGION.height);
                if (step.got == Got::Grabbed) {
                    EXPECT_EQ(h.screen.grab_count(), grabs_before + 1);
                    EXPECT_EQ(duplication.copies(), copies_before);
                    EXPECT_FALSE(grab.presented_s.has_value());
                } else {
                    EXPECT_EQ(h.screen.grab_count(), grabs_before);
                    EXPECT_EQ(duplication.copies(), copies_before + 1);
                    // The copy's bytes: every one is the copy's number.
                    EXPECT_EQ(grab.image->data[0], duplication.copies());
                    ASSERT_TRUE(grab.presented_s.has_value());
                    // Presented PRESENT_AGE before it was scripted, so at
                    // least that long before the grab.
                    EXPECT_LE(*grab.presented_s,
                              start_s - std::chrono::duration<double>(PRESENT_AGE).count());
                }
            }
        }
        EXPECT_EQ(method_lines(h.console), row.lines);
        EXPECT_TRUE(h.view.has_event("status_tooltip:" + row.lines.back()));
        const std::vector<double> pauses = h.manual_clock.pauses_s();
        EXPECT_EQ(static_cast<int>(pauses.size()), row.timed_pauses);
        for (const double pause_s : pauses) EXPECT_NEAR(pause_s, FRAME_PERIOD_S, 1e-9);
        // Every acquired frame went back, and the API was used as documented.
        EXPECT_EQ(duplication.frames_released(), duplication.frames_acquired());
        EXPECT_FALSE(duplication.frame_held());
        EXPECT_EQ(duplication.misuses(), std::vector<std::string>{});
        const std::vector<std::chrono::milliseconds> timeouts = duplication.acquire_timeouts();
        for (const auto timeout : timeouts) {
            EXPECT_GE(timeout, 1ms);
            EXPECT_LE(timeout, platform::DUPLICATION_ACQUIRE_SLICE);
        }
        const auto scripted_frames = static_cast<int>(row.frames.size());
        if (row.some_timeouts) {
            EXPECT_GT(duplication.acquires(), scripted_frames);
        } else {
            EXPECT_LE(duplication.acquires(), scripted_frames);
        }
    }
}

}  // namespace
}  // namespace detection
