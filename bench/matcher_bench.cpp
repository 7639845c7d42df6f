// Times pyramid_template_matching against cv::matchTemplate + cv::minMaxLoc on
// one OpenCV thread, over synthetic game screens and smoothed noise, and prints
// both times and their ratio per case.

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "detection/frame/template_matcher.h"
#include "matching/internal/exact_matcher.h"
#include "matching/template_search.h"
#include "meter_scenes.h"

namespace {

constexpr double OPENCV_TOLERANCE = 1e-5;
// The threshold of the decision column (the default threshold).
constexpr double DECISION_THRESHOLD = 0.90;
constexpr double MIN_TIME_S = 0.3;
// The machines are shared: each case runs this many times and the table keeps
// the fastest run, the one least disturbed by other work.
constexpr int REPETITIONS = 3;

struct BenchCase {
    std::string scene_label;
    cv::Size frame_size;
    cv::Size templ_size;
    bench::SceneImages images;
    std::string label;
    // Matched, untimed, before each timed match: the frame that the same
    // thread saw last. Empty for cases that repeat one frame.
    cv::Mat frame_before;
};

// "meter-appears": the frame holding the template, matched right after frames
// without it, as in a detection run at the moment the meter shows its release
// picture. That frame's time is what a reaction waits for.
constexpr const char* APPEARS_LABEL = "meter-appears";
// Frames without the template matched before each timed one.
constexpr int FRAMES_BEFORE_APPEARANCE = 2;

cv::Point opencv_search(const cv::Mat& frame, const cv::Mat& templ, cv::Mat& result,
                        double* min_val) {
    cv::matchTemplate(frame, templ, result, cv::TM_SQDIFF_NORMED);
    cv::Point loc;
    cv::minMaxLoc(result, min_val, nullptr, &loc, nullptr);
    return loc;
}

std::string size_text(cv::Size s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height);
}

// Keeps the fastest repetition's CPU time per frame of every case by name:
// single-threaded work, so CPU time equals real time on a quiet machine and is
// less disturbed on a busy one.
class CollectingReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.aggregate_name != "min") continue;
            const double seconds =
                run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            times_ms[run.run_name.function_name] = seconds * 1e3;
        }
    }
    std::map<std::string, double> times_ms;
};

double fastest(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}

void repeat(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)
        ->MinTime(MIN_TIME_S)
        ->Repetitions(REPETITIONS)
        ->ComputeStatistics("min", fastest)
        ->DisplayAggregatesOnly(true);
}

}  // namespace

int main(int argc, char** argv) {
    cv::setNumThreads(1);
    benchmark::Initialize(&argc, argv);

    const cv::Size frame_sizes[] = {{621, 456}, {795, 619}};
    const cv::Size templ_sizes[] = {{32, 16}, {80, 24}, {160, 40}, {300, 80}};
    const bench::Scene scenes[] = {bench::Scene::MeterPresent, bench::Scene::MeterAbsent,
                                   bench::Scene::Noise};
    std::vector<std::shared_ptr<BenchCase>> cases;
    std::uint64_t seed = 1000;
    for (bench::Scene scene : scenes) {
        for (cv::Size fs : frame_sizes) {
            for (cv::Size ts : templ_sizes) {
                const std::string name = bench::scene_name(scene);
                cases.push_back(std::make_shared<BenchCase>(
                    BenchCase{name, fs, ts, bench::make_scene(scene, fs, ts, seed++),
                              name + "/" + size_text(fs) + "/" + size_text(ts), cv::Mat()}));
            }
        }
    }
    // The same screens as the meter-present cases (same seeds, so the same
    // template), each after its meter-absent frame.
    std::uint64_t appears_seed = 1000;
    for (cv::Size fs : frame_sizes) {
        for (cv::Size ts : templ_sizes) {
            const std::uint64_t s = appears_seed++;
            cases.push_back(std::make_shared<BenchCase>(BenchCase{
                APPEARS_LABEL, fs, ts, bench::make_scene(bench::Scene::MeterPresent, fs, ts, s),
                std::string(APPEARS_LABEL) + "/" + size_text(fs) + "/" + size_text(ts),
                bench::make_scene(bench::Scene::MeterAbsent, fs, ts, s).frame}));
        }
    }
    for (const std::shared_ptr<BenchCase>& c : cases) {
        benchmark::RegisterBenchmark(("ours/" + c->label).c_str(), [c](benchmark::State& state) {
            for (auto _ : state) {
                if (!c->frame_before.empty()) {
                    state.PauseTiming();
                    for (int i = 0; i < FRAMES_BEFORE_APPEARANCE; ++i) {
                        benchmark::DoNotOptimize(
                            detection::pyramid_template_matching(c->frame_before, c->images.templ));
                    }
                    state.ResumeTiming();
                }
                benchmark::DoNotOptimize(
                    detection::pyramid_template_matching(c->images.frame, c->images.templ));
            }
        })->Apply(repeat);
        // The answer a detection run needs: does a window reach the threshold?
        benchmark::RegisterBenchmark(("decide/" + c->label).c_str(), [c](benchmark::State& state) {
            for (auto _ : state) {
                if (!c->frame_before.empty()) {
                    state.PauseTiming();
                    for (int i = 0; i < FRAMES_BEFORE_APPEARANCE; ++i) {
                        benchmark::DoNotOptimize(matching::decide_threshold(
                            c->frame_before, c->images.templ, DECISION_THRESHOLD));
                    }
                    state.ResumeTiming();
                }
                benchmark::DoNotOptimize(matching::decide_threshold(
                    c->images.frame, c->images.templ, DECISION_THRESHOLD));
            }
        })->Apply(repeat);
        benchmark::RegisterBenchmark(("opencv/" + c->label).c_str(), [c](benchmark::State& state) {
            cv::Mat result;
            double min_val = 0.0;
            for (auto _ : state) {
                benchmark::DoNotOptimize(
                    opencv_search(c->images.frame, c->images.templ, result, &min_val));
            }
        })->Apply(repeat);
    }

    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf(
        "\nCPU time per frame, one thread, fastest of %d runs; decide_ms: the decision at "
        "threshold %.2f (exact within %.2f below it, far below proven)\n%-14s %-8s %-7s %10s %10s "
        "%10s %8s %-8s %-9s %s\n",
        REPETITIONS, DECISION_THRESHOLD, matching::EXACT_SCORE_BAND, "scene", "frame", "templ",
        "ours_ms", "decide_ms", "opencv_ms", "ratio", "path", "decision",
        "outcome (ours | OpenCV)");
    for (const auto& c : cases) {
        const auto ours = reporter.times_ms.find("ours/" + c->label);
        const auto ref = reporter.times_ms.find("opencv/" + c->label);
        const auto decide = reporter.times_ms.find("decide/" + c->label);
        if (ours == reporter.times_ms.end() || ref == reporter.times_ms.end() ||
            decide == reporter.times_ms.end()) {
            continue;  // filtered out on the command line
        }
        const detection::MatchOutcome got =
            detection::pyramid_template_matching(c->images.frame, c->images.templ);
        cv::Mat result;
        double ref_min = 0.0;
        const cv::Point ref_loc = opencv_search(c->images.frame, c->images.templ, result, &ref_min);
        const bool agree = got.location == ref_loc ||
                           std::abs(result.at<float>(got.location) - result.at<float>(ref_loc)) <=
                               OPENCV_TOLERANCE;
        matching::SearchStats stats;
        matching::exact_sqdiff_normed_search(c->images.frame, c->images.templ,
                                             matching::kernels::best_kernels(), &stats);
        const matching::ThresholdDecision decision =
            matching::decide_threshold(c->images.frame, c->images.templ, DECISION_THRESHOLD);
        const bool decision_right =
            decision.score_exact
                ? decision.outcome.location == got.location && decision.outcome.score == got.score
                : got.score < DECISION_THRESHOLD - matching::EXACT_SCORE_BAND;
        std::printf(
            "%-14s %-8s %-7s %10.3f %10.3f %10.3f %8.1f %-8s %-9s (%d,%d) %.6f | (%d,%d) %.6f%s\n",
            c->scene_label.c_str(), size_text(c->frame_size).c_str(),
            size_text(c->templ_size).c_str(), ours->second, decide->second, ref->second,
            ref->second / ours->second, stats.fourier_fallback ? "fourier" : "bounds",
            !decision_right        ? "WRONG"
            : decision.score_exact ? "exact"
                                   : "far-below",
            got.location.x, got.location.y, got.score, ref_loc.x, ref_loc.y, 1.0 - ref_min,
            agree ? "" : "  DISAGREE");
    }
    return 0;
}
