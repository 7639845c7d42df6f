// The performance figures: their rings, percentiles and the minute they cover,
// on times that the tests choose (the engine's clock, as a fake, is just the
// times the stages carry); and the wait probe on the real clock.
#include "detection/report/performance_figures.h"

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "detection/report/figure_ring.h"
#include "detection/report/performance_text.h"
#include "detection/report/wait_probe.h"
#include "support/wait.h"

namespace detection {
namespace {

constexpr double ORIGIN_S = 5000.0;
constexpr std::uint32_t MINUTE_MS = 60000;

struct Timed {
    double time_s;  // Clock seconds
    float value;
};

struct RingCase {
    const char* name;
    std::vector<Timed> added;  // in this order, into a ring of four
    double now_s;
    std::size_t count;
    double p50;
    double p99;
};

// The case's name in test names and failures (not its bytes).
void PrintTo(const RingCase& c, std::ostream* out) {
    *out << c.name;
}

class FigureRingTable : public ::testing::TestWithParam<RingCase> {};

TEST_P(FigureRingTable, SummaryOfTheLastMinute) {
    const RingCase& c = GetParam();
    FigureRing<4> ring;
    for (const Timed& t : c.added) ring.add({figure_time_ms(ORIGIN_S, t.time_s), t.value});
    std::vector<FigureSample> copy;
    ring.copy_to(copy);
    const FigureSummary summary = summarize(copy, figure_time_ms(ORIGIN_S, c.now_s), MINUTE_MS);
    EXPECT_EQ(summary.count, c.count);
    EXPECT_DOUBLE_EQ(summary.p50, c.p50);
    EXPECT_DOUBLE_EQ(summary.p99, c.p99);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FigureRingTable,
    ::testing::Values(
        RingCase{"empty", {}, ORIGIN_S + 1.0, 0, 0.0, 0.0},
        RingCase{"one value", {{ORIGIN_S + 1.0, 3.5F}}, ORIGIN_S + 2.0, 1, 3.5, 3.5},
        // Nearest rank of four: p50 is the second smallest, p99 the largest.
        RingCase{"full ring",
                 {{ORIGIN_S + 1.0, 4.0F},
                  {ORIGIN_S + 1.1, 1.0F},
                  {ORIGIN_S + 1.2, 3.0F},
                  {ORIGIN_S + 1.3, 2.0F}},
                 ORIGIN_S + 2.0,
                 4,
                 2.0,
                 4.0},
        // Six into four: the first two (the largest) are gone.
        RingCase{"wrap-around",
                 {{ORIGIN_S + 1.0, 100.0F},
                  {ORIGIN_S + 1.1, 90.0F},
                  {ORIGIN_S + 1.2, 1.0F},
                  {ORIGIN_S + 1.3, 2.0F},
                  {ORIGIN_S + 1.4, 3.0F},
                  {ORIGIN_S + 1.5, 4.0F}},
                 ORIGIN_S + 2.0,
                 4,
                 2.0,
                 4.0},
        // Taken more than a minute before now: left out; exactly a minute: kept.
        RingCase{"older than a minute",
                 {{ORIGIN_S + 1.0, 50.0F}, {ORIGIN_S + 30.0, 7.0F}, {ORIGIN_S + 60.0, 5.0F}},
                 ORIGIN_S + 90.0,
                 2,
                 5.0,
                 7.0},
        RingCase{
            "all older than a minute", {{ORIGIN_S + 1.0, 50.0F}}, ORIGIN_S + 62.0, 0, 0.0, 0.0},
        // A value added while the reader took its time counts as new.
        RingCase{"just after now", {{ORIGIN_S + 10.001, 6.0F}}, ORIGIN_S + 10.0, 1, 6.0, 6.0},
        RingCase{"not a number", {{ORIGIN_S + 1.0, std::nanf("")}}, ORIGIN_S + 2.0, 0, 0.0, 0.0}),
    [](const ::testing::TestParamInfo<RingCase>& info) {
        std::string name = info.param.name;
        for (char& c : name) {
            if (c == ' ' || c == '-') c = '_';
        }
        return name;
    });

TEST(FigureSummaryTest, PercentilesOfAHundredValuesAreTheirNearestRanks) {
    std::vector<FigureSample> samples;
    for (int i = 100; i >= 1; --i) samples.push_back({1000, static_cast<float>(i)});
    const FigureSummary summary = summarize(samples, 1000, MINUTE_MS);
    EXPECT_EQ(summary.count, 100u);
    EXPECT_DOUBLE_EQ(summary.p50, 50.0);
    EXPECT_DOUBLE_EQ(summary.p99, 99.0);
}

TEST(FigureRingTest, ThreadsAddingAtOnceLoseNoSample) {
    constexpr int THREADS = 4;
    constexpr int EACH = 1000;
    FigureRing<THREADS * EACH> ring;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&ring, t] {
            for (int i = 0; i < EACH; ++i)
                ring.add({static_cast<std::uint32_t>(i), static_cast<float>(t)});
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::vector<FigureSample> copy;
    ring.copy_to(copy);
    EXPECT_EQ(copy.size(), static_cast<std::size_t>(THREADS * EACH));
}

StageTimes grab_stages(double start_s, double grab_ms) {
    StageTimes stages;
    stages.grab_start_s = start_s;
    stages.grabbed_s = start_s + grab_ms / 1000.0;
    return stages;
}

TEST(PerformanceFiguresTest, SnapshotSummarizesTheStagesOfTheLastMinute) {
    PerformanceFigures figures(ORIGIN_S);
    // Grabs 10 ms apart over a second, each taking 2 ms, and one from long ago.
    figures.record_grab(grab_stages(ORIGIN_S + 1.0, 40.0));
    for (int i = 0; i <= 100; ++i)
        figures.record_grab(grab_stages(ORIGIN_S + 100.0 + i * 0.01, 2.0));
    // Three frames matched (4, 6, 8 ms), one repeated.
    for (double ms : {4.0, 6.0, 8.0}) {
        StageTimes stages;
        stages.taken_s = ORIGIN_S + 100.5;
        stages.decided_s = stages.taken_s + ms / 1000.0;
        figures.record_decision(FrameKind::Matched, stages);
    }
    StageTimes repeated;
    repeated.taken_s = repeated.decided_s = ORIGIN_S + 100.6;
    figures.record_decision(FrameKind::Repeated, repeated);
    StageTimes reaction = grab_stages(ORIGIN_S + 100.7, 2.0);
    reaction.key_down_s = reaction.grab_start_s + 0.025;
    figures.record_reaction(reaction);
    figures.record_hook_reinstall();
    figures.record_hook_reinstall();
    figures.record_still_warning(PerformanceFigures::StillWarning::Raised);
    figures.set_grab_method("截图方式: 每 10 ms 定时截图");

    const PerformanceSnapshot snap = figures.snapshot(ORIGIN_S + 101.0);
    EXPECT_EQ(snap.grab_method, "截图方式: 每 10 ms 定时截图");
    EXPECT_EQ(snap.grab_ms.count, 101u);  // the one from long ago is left out
    EXPECT_NEAR(snap.grab_ms.p50, 2.0, 1e-4);
    EXPECT_NEAR(snap.grab_ms.p99, 2.0, 1e-4);
    EXPECT_NEAR(snap.frames_per_s, 100.0, 1e-9);  // 101 grabs over one second
    EXPECT_EQ(snap.decision_ms.count, 3u);
    EXPECT_NEAR(snap.decision_ms.p50, 6.0, 1e-4);
    EXPECT_NEAR(snap.decision_ms.p99, 8.0, 1e-4);
    EXPECT_EQ(snap.matched_frames, 3u);
    EXPECT_EQ(snap.repeated_frames, 1u);
    EXPECT_EQ(snap.picture_to_key_ms.count, 1u);
    EXPECT_NEAR(snap.picture_to_key_ms.p50, 25.0, 1e-4);
    EXPECT_EQ(snap.hook_reinstalls, 2);
    EXPECT_EQ(snap.still_warnings, 1);
    EXPECT_TRUE(snap.still_warning_shown);

    figures.record_still_warning(PerformanceFigures::StillWarning::Cleared);
    const PerformanceSnapshot later = figures.snapshot(ORIGIN_S + 103.5);
    EXPECT_FALSE(later.still_warning_shown);
    EXPECT_EQ(later.still_warnings, 1);
    EXPECT_EQ(later.frames_per_s, 0.0);  // no grab within the last two seconds
    EXPECT_EQ(later.grab_ms.count, 101u);
}

TEST(PerformanceFiguresTest, RepeatedShareCoversOnlyWhatBothRingsStillHold) {
    PerformanceFigures figures(ORIGIN_S);
    constexpr std::size_t SIZE = PerformanceFigures::FRAME_RING_SIZE;
    // One repeated frame early, then more matched frames than the ring holds
    // (1 ms apart): the repeated one is older than the oldest matched frame kept.
    StageTimes stages;
    stages.taken_s = stages.decided_s = ORIGIN_S + 1.0;
    figures.record_decision(FrameKind::Repeated, stages);
    for (std::size_t i = 0; i < SIZE + 100; ++i) {
        stages.taken_s = stages.decided_s = ORIGIN_S + 2.0 + static_cast<double>(i) * 0.001;
        figures.record_decision(FrameKind::Matched, stages);
    }
    const PerformanceSnapshot snap = figures.snapshot(ORIGIN_S + 2.0 + SIZE * 0.001 + 1.0);
    EXPECT_EQ(snap.matched_frames, SIZE);
    EXPECT_EQ(snap.repeated_frames, 0u);
}

TEST(PerformanceTextTest, LinesSayTheFiguresAndWhatIsMissing) {
    PerformanceSnapshot snap;
    snap.grab_method = "截图方式: 画面变化时截图（X11 DAMAGE）";
    snap.frames_per_s = 59.94;
    snap.matched_frames = 30;
    snap.repeated_frames = 10;
    snap.grab_ms = {40, 0.5, 12.34};
    snap.hook_reinstalls = 1;
    snap.still_warnings = 2;
    snap.still_warning_shown = true;
    WaitProbe::Summary waits;
    waits.short_wait_ms = {120, 1.064, 1.5};
    const std::vector<FigureLine> lines =
        performance_lines(snap, waits, platform::TimerResolution::Native);
    std::vector<std::pair<std::string, std::string>> got;
    for (const FigureLine& line : lines) got.emplace_back(line.title, line.value);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"截图方式", "画面变化时截图（X11 DAMAGE）"},
        {"帧率", "59.9 帧/秒"},
        {"跳过未变画面", "25.0%（近一分钟 40 帧中 10 帧）"},
        {"截图耗时", "p50 0.50 ms，p99 12.3 ms（近一分钟 40 次）"},
        {"判定耗时", "近一分钟没有记录"},
        {"画面→按键", "近一分钟没有记录"},
        {"等待 1 ms 实际", "p50 1.06 ms，p99 1.50 ms（近一分钟 120 次）"},
        {"等待 50 ms 实际", "近一分钟没有记录"},
        {"等待方式", "系统自带精确等待"},
        {"键盘钩子重装", "1 次"},
        {"画面静止警告", "2 次（正在提示）"},
    };
    EXPECT_EQ(got, expected);
    EXPECT_EQ(performance_lines({}, {}, platform::TimerResolution::Native)[0].value,
              "尚未开始识别");
}

// The probe measures while it lives and stops at once when it goes.
TEST(WaitProbeTest, MeasuresBothWaitsUntilItGoes) {
    auto probe = std::make_unique<WaitProbe>();
    ASSERT_TRUE(test_support::wait_until([&] {
        const WaitProbe::Summary summary = probe->summary();
        return summary.short_wait_ms.count > 0 && summary.long_wait_ms.count > 0;
    }));
    probe.reset();  // joins the probe's thread
}

}  // namespace
}  // namespace detection
