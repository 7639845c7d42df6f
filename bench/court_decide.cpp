// court_decide: the decision's cost on the court scene as the end-to-end
// benchmark shows it (the panning court in a 621x456 region, a new picture
// every 16 ms, the meter not shown), against the dunk template, the
// free-throw template, and both in turn as a run with two templates decides;
// each with the band a run uses while the tuning window is open (near misses
// known exactly) and the narrow band it uses otherwise.
// Prints per-frame CPU times (one thread): mean, p50, p90, p99 and max.
// Usage: court_decide [FRAMES] [ROUNDS] [SERIES]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "matching/template_search.h"
#include "meter_sim/court_scene.h"

namespace {

constexpr double THRESHOLD = 0.90;
constexpr double FRAME_PERIOD_MS = 16.0;

cv::Mat court_frame(const meter_sim::CourtScene& court, double time_ms) {
    cv::Mat window;
    court.render(time_ms, meter_sim::MeterState{}, meter_sim::CourtScene::MeterLayer::Absent,
                 window);
    cv::Mat region(456, 621, CV_8UC3, cv::Scalar(40, 30, 20));
    window.copyTo(region(cv::Rect(30, 28, window.cols, window.rows)));
    return region;
}

double cpu_now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void report(const char* name, std::vector<double> times_ms, int far_below) {
    std::sort(times_ms.begin(), times_ms.end());
    double sum = 0.0;
    for (double t : times_ms) sum += t;
    auto at = [&](double q) {
        return times_ms[std::min(times_ms.size() - 1,
                                 static_cast<std::size_t>(q * times_ms.size()))];
    };
    std::printf(
        "%-30s frames=%zu far_below=%d mean_ms=%.3f p50_ms=%.3f p90_ms=%.3f p99_ms=%.3f "
        "max_ms=%.3f\n",
        name, times_ms.size(), far_below, sum / times_ms.size(), at(0.5), at(0.9), at(0.99),
        times_ms.back());
}

}  // namespace

int main(int argc, char** argv) {
    const int frame_count = argc > 1 ? std::atoi(argv[1]) : 120;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const meter_sim::CourtScene court;
    std::vector<cv::Mat> frames;
    for (int i = 0; i < frame_count; ++i)
        frames.push_back(court_frame(court, 1000.0 + i * FRAME_PERIOD_MS));
    const cv::Mat dunk = meter_sim::render_release_template(meter_sim::MeterKind::Dunk);
    const cv::Mat free_throw = meter_sim::render_release_template(meter_sim::MeterKind::FreeThrow);
    std::printf("templates: dunk %dx%d, free-throw %dx%d\n", dunk.cols, dunk.rows, free_throw.cols,
                free_throw.rows);
    struct Series {
        const char* name;
        std::vector<const cv::Mat*> templates;
    };
    const Series series[] = {{"dunk", {&dunk}},
                             {"free-throw", {&free_throw}},
                             {"dunk+free-throw", {&dunk, &free_throw}}};
    struct Band {
        const char* name;
        double value;
    };
    const Band bands[] = {{"band 0.15", matching::EXACT_SCORE_BAND},
                          {"band 0.05", matching::NARROW_SCORE_BAND}};
    for (const Series& s : series) {
        if (argc > 3 && std::string(argv[3]) != s.name) continue;
        for (const Band& band : bands) {
            std::vector<double> times_ms;
            int far_below = 0;
            for (int r = 0; r < rounds; ++r) {
                for (const cv::Mat& frame : frames) {
                    const double t0 = cpu_now_ms();
                    for (const cv::Mat* templ : s.templates) {
                        const auto d = matching::decide_threshold(
                            frame, *templ, THRESHOLD, band.value,
                            templ == s.templates.front() ? matching::FrameUse::New
                                                         : matching::FrameUse::SameAsLastSearch);
                        if (!d.score_exact) ++far_below;
                    }
                    times_ms.push_back(cpu_now_ms() - t0);
                }
            }
            report((std::string(s.name) + ", " + band.name).c_str(), times_ms, far_below);
        }
    }
    return 0;
}
