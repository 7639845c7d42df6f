// Differential tests of the exact matcher: against a brute-force double
// reference on small images (location and score must be identical) and against
// cv::matchTemplate on realistic sizes (location must agree unless OpenCV's own
// values at both locations are within its float accuracy).

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include "matcher_test_images.h"
#include "matching/internal/exact_matcher.h"
#include "matching/internal/match_kernels.h"
#include "matching/template_search.h"

namespace matching {
namespace {

using namespace matching::testing;

constexpr double OPENCV_TOLERANCE = 1e-5;

std::vector<const kernels::Kernels*> all_kernels() {
    std::vector<const kernels::Kernels*> list{&kernels::scalar_kernels()};
    if (kernels::avx2_kernels() != nullptr) {
        list.push_back(kernels::avx2_kernels());
    }
    return list;
}

// One search with the best kernels, checked against brute force; its stats.
SearchStats expect_exact_search(const cv::Mat& frame, const cv::Mat& templ, std::uint64_t seed) {
    const Reference ref = brute_force(frame, templ);
    SearchStats stats;
    const ExactMatch got =
        exact_sqdiff_normed_search(frame, templ, kernels::best_kernels(), &stats);
    EXPECT_EQ(got.location, ref.location) << seed;
    EXPECT_EQ(got.value, ref.value) << seed;
    return stats;
}

// Runs a sequence of searches on a thread of its own: the matcher keeps hints
// per thread, and a sequence test must not start from another test's.
void on_fresh_thread(const std::function<void()>& body) {
    std::thread(body).join();
}

struct Case {
    std::string name;
    cv::Mat frame;
    cv::Mat templ;
};

void expect_matches_reference(const Case& c) {
    SCOPED_TRACE(c.name);
    const Reference ref = brute_force(c.frame, c.templ);
    for (const kernels::Kernels* k : all_kernels()) {
        const ExactMatch got = exact_sqdiff_normed_search(c.frame, c.templ, *k);
        EXPECT_EQ(got.location, ref.location)
            << (k == &kernels::scalar_kernels() ? "scalar" : "avx2");
        EXPECT_EQ(got.value, ref.value);
    }
    const MatchOutcome outcome = best_match(c.frame, c.templ);
    EXPECT_EQ(outcome.location, ref.location);
    EXPECT_EQ(outcome.score, 1.0 - ref.value);
}

std::vector<Case> small_cases() {
    std::vector<Case> cases;
    cv::RNG rng(20261215);
    const cv::Size frame_sizes[] = {{1, 1}, {7, 5}, {23, 17}, {40, 31}, {64, 48}, {9, 40}};
    const cv::Size templ_sizes[] = {{1, 1}, {3, 2}, {8, 4}, {5, 9}, {16, 8}, {13, 11}, {33, 3}};
    std::uint64_t seed = 1;
    for (cv::Size fs : frame_sizes) {
        for (cv::Size ts : templ_sizes) {
            if (ts.width > fs.width || ts.height > fs.height) {
                continue;
            }
            const std::string dims = std::to_string(fs.width) + "x" + std::to_string(fs.height) +
                                     "/" + std::to_string(ts.width) + "x" +
                                     std::to_string(ts.height);
            cases.push_back({"random absent " + dims, noise(fs, seed++), noise(ts, seed++)});
            cases.push_back(
                {"smooth absent " + dims, smooth_noise(fs, seed++), smooth_noise(ts, seed++)});
            // Copies at the corners, on the edges and inside.
            const int max_x = fs.width - ts.width, max_y = fs.height - ts.height;
            const cv::Point spots[] = {{0, 0},
                                       {max_x, 0},
                                       {0, max_y},
                                       {max_x, max_y},
                                       {rng.uniform(0, max_x + 1), 0},
                                       {rng.uniform(0, max_x + 1), rng.uniform(0, max_y + 1)}};
            for (cv::Point at : spots) {
                Case c{
                    "planted " + dims + " at " + std::to_string(at.x) + "," + std::to_string(at.y),
                    smooth_noise(fs, seed++), noise(ts, seed++)};
                plant(c.frame, c.templ, at);
                cases.push_back(std::move(c));
            }
            // A planted copy with one value off by one: no exact match anywhere.
            Case off{"planted off by one " + dims, noise(fs, seed++), noise(ts, seed++)};
            plant(off.frame, off.templ, {max_x / 2, max_y / 2});
            auto& v = off.frame.at<cv::Vec3b>(max_y / 2, max_x / 2)[1];
            v = static_cast<std::uint8_t>(v == 255 ? 254 : v + 1);
            cases.push_back(std::move(off));
        }
    }
    return cases;
}

double window_ssd(const cv::Mat& frame, const cv::Mat& templ, int wx, int wy) {
    double ssd = 0.0;
    for (int y = 0; y < templ.rows; ++y) {
        const std::uint8_t* f = frame.ptr<std::uint8_t>(wy + y) + 3 * wx;
        const std::uint8_t* t = templ.ptr<std::uint8_t>(y);
        for (int i = 0; i < 3 * templ.cols; ++i) {
            const double d = double(f[i]) - double(t[i]);
            ssd += d * d;
        }
    }
    return ssd;
}

// The pruning rests on one invariant: every level's bound, after its safety
// factor and slack, is at most the window's exact sum of squared differences.
// Checked for every window and level on inputs that stress the deviation term
// (saturated binary pixels, flat areas next to texture) and on copies (ssd 0).
TEST(ExactMatcher, EveryLevelBoundStaysBelowTheExactSum) {
    cv::Mat binary = noise({70, 40}, 300, 0, 2) * 255;
    cv::Mat mixed = flat({70, 40}, cv::Scalar(200, 30, 90));
    noise({35, 40}, 301).copyTo(mixed(cv::Rect(35, 0, 35, 40)));
    cv::Mat copies = smooth_noise({70, 40}, 302);
    const cv::Mat copy_templ = copies(cv::Rect(20, 9, 24, 12)).clone();
    const Case cases[] = {
        {"binary", binary, noise({24, 12}, 303, 0, 2) * 255},
        {"flat beside noise", mixed, noise({17, 9}, 304)},
        {"smooth with a copy", copies, copy_templ},
        {"noise, thin template", noise({70, 40}, 305), noise({33, 3}, 306)},
        {"noise, tall template", noise({70, 40}, 307), noise({4, 30}, 308)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<kernels::BoundLevel> levels;
        build_bound_levels(c.templ, levels);
        ASSERT_GE(levels.size(), 2u);
        const int nx = c.frame.cols - c.templ.cols + 1, ny = c.frame.rows - c.templ.rows + 1;
        for (const kernels::Kernels* k : all_kernels()) {
            kernels::FrameIntegrals ints;
            build_frame_integrals(c.frame, *k, ints);
            for (std::size_t l = 0; l < levels.size(); ++l) {
                for (int y = 0; y < ny; ++y) {
                    for (int x0 = 0; x0 < nx; x0 += kernels::LANES) {
                        float bound[kernels::LANES];
                        k->level_bound(ints, levels[l], x0, y, bound);
                        for (int lane = 0; lane < kernels::LANES && x0 + lane < nx; ++lane) {
                            ASSERT_LE(bound[lane], window_ssd(c.frame, c.templ, x0 + lane, y))
                                << "level " << l << " at " << x0 + lane << "," << y;
                        }
                    }
                }
            }
        }
    }
}

TEST(ExactMatcher, VectorAndScalarIntegralsAreIdentical) {
    const kernels::Kernels* avx2 = kernels::avx2_kernels();
    if (avx2 == nullptr) {
        GTEST_SKIP() << "no AVX2 on this processor";
    }
    const cv::Mat big = noise({203, 37}, 310);
    for (const cv::Mat& frame : {big, cv::Mat(big(cv::Rect(5, 3, 101, 30))), noise({7, 3}, 311),
                                 flat({64, 5}, cv::Scalar(255, 255, 255))}) {
        kernels::FrameIntegrals a, b;
        build_frame_integrals(frame, kernels::scalar_kernels(), a);
        build_frame_integrals(frame, *avx2, b);
        const std::size_t n = a.stride * static_cast<std::size_t>(frame.rows + 1);
        for (int c = 0; c < 3; ++c) {
            EXPECT_TRUE(std::equal(a.sum[c].begin(), a.sum[c].begin() + n, b.sum[c].begin()));
        }
        EXPECT_TRUE(std::equal(a.sq32.begin(), a.sq32.begin() + n, b.sq32.begin()));
        EXPECT_TRUE(std::equal(a.sq.begin(), a.sq.begin() + n, b.sq.begin()));
    }
}

TEST(ExactMatcher, AgreesWithBruteForceOnRandomAndPlantedImages) {
    for (const Case& c : small_cases()) {
        expect_matches_reference(c);
    }
}

TEST(ExactMatcher, AgreesWithBruteForceOnFlatBlackAndSaturatedImages) {
    const cv::Size fs(30, 20), ts(7, 5);
    const cv::Scalar black(0, 0, 0), white(255, 255, 255), grey(90, 120, 200);
    cv::Mat black_dot = flat(fs, black);
    black_dot.at<cv::Vec3b>(12, 17) = cv::Vec3b(1, 0, 0);
    cv::Mat binary = noise(fs, 77, 0, 2) * 255;
    cv::Mat binary_templ = noise(ts, 78, 0, 2) * 255;
    cv::Mat half = flat(fs, white);
    half(cv::Rect(0, 0, 15, 20)).setTo(black);
    const Case cases[] = {
        {"black frame, black template", flat(fs, black), flat(ts, black)},
        {"black frame, grey template", flat(fs, black), flat(ts, grey)},
        {"grey frame, black template", flat(fs, grey), flat(ts, black)},
        {"grey frame, grey template", flat(fs, grey), flat(ts, grey)},
        {"grey frame, other grey template", flat(fs, grey), flat(ts, cv::Scalar(91, 120, 200))},
        {"white frame, white template", flat(fs, white), flat(ts, white)},
        {"white frame, dark template (clamped to 1)", flat(fs, white),
         flat(ts, cv::Scalar(1, 1, 1))},
        {"black frame with one dim dot", black_dot, flat(ts, grey)},
        {"saturated binary", binary, binary_templ},
        {"half black half white, white template", half, flat(ts, white)},
        {"half black half white, black template", half, flat(ts, black)},
        {"noise frame, black template", noise(fs, 79), flat(ts, black)},
        {"noise frame, white template", noise(fs, 80), flat(ts, white)},
    };
    for (const Case& c : cases) {
        expect_matches_reference(c);
    }
}

TEST(ExactMatcher, TiesAndNearTiesResolveInRowOrder) {
    const cv::Mat templ = noise({9, 6}, 90);
    std::vector<Case> cases;
    {
        // The template tiled over the whole frame: many exact ties.
        cv::Mat tiled;
        cv::repeat(templ, 5, 6, tiled);
        cases.push_back({"tiled", tiled, templ});
        cases.push_back({"tiled, offset crop", tiled(cv::Rect(4, 3, 40, 25)).clone(), templ});
    }
    {
        // Periodic stripes: every period is an exact copy.
        cv::Mat stripes(30, 60, CV_8UC3);
        for (int x = 0; x < 60; ++x) {
            stripes.col(x).setTo(cv::Scalar((x % 4) * 60, 255 - (x % 4) * 50, 17));
        }
        cases.push_back({"stripes", stripes, stripes(cv::Rect(5, 7, 8, 4)).clone()});
    }
    // Two imperfect copies: equal damage (exact tie, earlier wins) and damage
    // that differs by one unit in one channel, earlier or later.
    struct Damage {
        int earlier;
        int later;
    };
    const Damage damages[] = {{1, 1}, {1, 2}, {2, 1}, {-1, 1}, {1, -1}};
    for (const Damage& d : damages) {
        for (bool same_row : {true, false}) {
            cv::Mat frame = smooth_noise({50, 40}, 91);
            const cv::Point first(same_row ? 5 : 30, 10),
                second(same_row ? 30 : 4, same_row ? 10 : 25);
            plant(frame, templ, first);
            plant(frame, templ, second);
            auto bump = [&](cv::Point at, int delta) {
                auto& v = frame.at<cv::Vec3b>(at.y + 2, at.x + 3)[0];
                v = static_cast<std::uint8_t>(std::clamp(int(v) + delta, 0, 255));
            };
            bump(first, d.earlier);
            bump(second, d.later);
            cases.push_back({"damaged copies " + std::to_string(d.earlier) + "/" +
                                 std::to_string(d.later) + (same_row ? " same row" : " two rows"),
                             frame, templ});
        }
    }
    for (const Case& c : cases) {
        expect_matches_reference(c);
    }
}

TEST(ExactMatcher, FrameOfTemplateSizeAndNonContiguousInputs) {
    const cv::Mat big = smooth_noise({80, 60}, 95);
    const cv::Mat templ = big(cv::Rect(10, 20, 24, 12));  // a view, rows not contiguous
    const Case cases[] = {
        {"frame equals template", templ.clone(), templ.clone()},
        {"frame of template size, different", noise({24, 12}, 96), templ.clone()},
        {"views into a larger image", big(cv::Rect(3, 5, 60, 50)), templ},
    };
    for (const Case& c : cases) {
        expect_matches_reference(c);
    }
}

// Plain noise with a large template: block sums say nothing, and the search
// verifies the windows that its Fourier-domain correlation leaves instead.
TEST(ExactMatcher, NoiseTakesTheVerifiedFourierPathAndStaysExact) {
    const cv::Mat templ = noise({80, 60}, 320);
    for (std::uint64_t seed : {321, 322, 323}) {
        const cv::Mat frame = noise({160, 120}, seed);
        const Reference ref = brute_force(frame, templ);
        SearchStats stats;
        const ExactMatch got =
            exact_sqdiff_normed_search(frame, templ, kernels::best_kernels(), &stats);
        EXPECT_TRUE(stats.fourier_fallback) << seed;
        EXPECT_EQ(got.location, ref.location) << seed;
        EXPECT_EQ(got.value, ref.value) << seed;
    }
}

// Frames of one size in a row, as a detection run sees them: the first pass
// takes the deviation bound at once after frames where cell means ruled out
// little, and goes back to cell means after a frame holding the template.
// Every outcome stays exact either way.
void repeated_frames_stay_exact() {
    const cv::Size frame_size(120, 90);
    const cv::Mat templ = smooth_noise({24, 12}, 400);
    const bool holds_template[] = {false, false, false, true, true, false, false, true};
    bool saw_deviation_first = false;
    bool saw_cell_means_first = false;
    std::uint64_t seed = 401;
    for (const bool holds : holds_template) {
        cv::Mat frame = smooth_noise(frame_size, seed++);
        if (holds) {
            plant(frame, templ, {static_cast<int>(seed % 90), static_cast<int>(seed % 70)});
        }
        const SearchStats stats = expect_exact_search(frame, templ, seed);
        saw_deviation_first = saw_deviation_first || stats.deviation_first;
        saw_cell_means_first = saw_cell_means_first || !stats.deviation_first;
    }
    EXPECT_TRUE(saw_deviation_first);
    EXPECT_TRUE(saw_cell_means_first);
}

TEST(ExactMatcher, RepeatedFramesStayExactWhicheverBoundGoesFirst) {
    on_fresh_thread(repeated_frames_stay_exact);
}

// Textured frames where the bounds rule out nothing: after one of them the
// next goes to the Fourier search at once, but a frame where the template
// shows again where it showed before is searched with the bounds, which the
// tight limit makes quick. Every outcome stays exact.
void textured_frames_until_the_template_shows() {
    const cv::Mat templ = noise({80, 60}, 500);
    const cv::Point shows_at(37, 29);
    struct Frame {
        bool holds_template;
        bool expect_fourier;
    };
    const Frame frames[] = {
        {true, false},  // the template, found with the bounds; its place is kept
        {false, true},  // the bounds give up
        {false, true},  // straight to the Fourier search
        {true, false},  // the template where it showed before: bounds again
        {false, true},
    };
    std::uint64_t seed = 501;
    for (const Frame& f : frames) {
        cv::Mat frame = noise({160, 120}, seed++);
        if (f.holds_template) {
            plant(frame, templ, shows_at);
        }
        EXPECT_EQ(expect_exact_search(frame, templ, seed).fourier_fallback, f.expect_fourier)
            << seed;
    }
}

TEST(ExactMatcher, TexturedFramesGoToTheFourierSearchUntilTheTemplateShowsAgain) {
    on_fresh_thread(textured_frames_until_the_template_shows);
}

TEST(ExactMatcher, SizeMismatchFailsAndLargerTemplateSwaps) {
    const cv::Mat frame = smooth_noise({20, 10}, 97);
    for (cv::Size ts : {cv::Size(21, 5), cv::Size(5, 11), cv::Size(21, 9)}) {
        EXPECT_THROW(best_match(frame, noise(ts, 98)), cv::Exception) << ts;
    }
    EXPECT_THROW(best_match(frame, cv::Mat()), cv::Exception);
    EXPECT_THROW(best_match(cv::Mat(), frame), cv::Exception);
    // Larger or equal in both directions: the frame slides over the template,
    // as cv::matchTemplate does; the location lies inside the template.
    for (cv::Size ts : {cv::Size(21, 10), cv::Size(20, 14), cv::Size(33, 25)}) {
        const cv::Mat templ = smooth_noise(ts, 99);
        const Reference ref = brute_force(templ, frame);
        const MatchOutcome outcome = best_match(frame, templ);
        EXPECT_EQ(outcome.location, ref.location) << ts;
        EXPECT_EQ(outcome.score, 1.0 - ref.value) << ts;
        cv::Mat result;
        cv::matchTemplate(frame, templ, result, cv::TM_SQDIFF_NORMED);
        EXPECT_EQ(result.size(), cv::Size(ts.width - 19, ts.height - 9));
    }
}

// A dark scene with panels and a horizontal meter, and the meter cut out as the
// template; `shift` moves the meter's marker so that the copy in the frame is
// not exact.
Case meter_scene(cv::Size frame_size, cv::Size templ_size, std::uint64_t seed, int shift) {
    cv::RNG rng(seed);
    cv::Mat frame(frame_size, CV_8UC3);
    for (int y = 0; y < frame.rows; ++y) {
        frame.row(y).setTo(cv::Scalar(20 + y * 40 / frame.rows, 25, 35));
    }
    for (int i = 0; i < 12; ++i) {
        const cv::Rect r(rng.uniform(0, frame.cols - 40), rng.uniform(0, frame.rows - 20),
                         rng.uniform(10, 120), rng.uniform(5, 60));
        cv::rectangle(frame, r,
                      cv::Scalar(rng.uniform(0, 256), rng.uniform(0, 256), rng.uniform(0, 256)),
                      cv::FILLED);
    }
    cv::Mat grain = noise(frame_size, seed + 1, 0, 6);
    frame += grain;
    const cv::Point at(rng.uniform(0, frame.cols - templ_size.width + 1),
                       rng.uniform(0, frame.rows - templ_size.height + 1));
    cv::Mat meter = frame(cv::Rect(at, templ_size));
    meter.setTo(cv::Scalar(40, 40, 40));
    const int bar_h = std::max(2, templ_size.height / 3);
    const cv::Rect bar(1, (templ_size.height - bar_h) / 2, templ_size.width - 2, bar_h);
    for (int x = bar.x; x < bar.x + bar.width; ++x) {
        meter(cv::Rect(x, bar.y, 1, bar.height))
            .setTo(
                cv::Scalar(0, 80 + 170 * x / templ_size.width, 255 - 200 * x / templ_size.width));
    }
    const int marker = templ_size.width * 2 / 3;
    meter(cv::Rect(marker, 0, std::max(1, templ_size.width / 40), templ_size.height))
        .setTo(cv::Scalar(255, 255, 255));
    cv::Mat templ = meter.clone();
    if (shift != 0) {
        meter(cv::Rect(marker, 0, std::max(1, templ_size.width / 40), templ_size.height))
            .setTo(cv::Scalar(0, 200, 120));
        meter(
            cv::Rect(std::clamp(marker + shift, 0, templ_size.width - 2), 0, 1, templ_size.height))
            .setTo(cv::Scalar(255, 255, 255));
    }
    return {"meter " + std::to_string(templ_size.width) + "x" + std::to_string(templ_size.height) +
                " shift " + std::to_string(shift),
            frame, templ};
}

TEST(ExactMatcher, AgreesWithOpenCvOnRealisticSizes) {
    std::vector<Case> cases;
    const cv::Size templ_sizes[] = {{32, 16}, {80, 24}, {160, 40}};
    std::uint64_t seed = 200;
    for (cv::Size ts : templ_sizes) {
        for (int shift : {0, -7}) {
            cases.push_back(meter_scene({320, 240}, ts, seed++, shift));
        }
        cases.push_back(
            {"smooth noise absent", smooth_noise({320, 240}, seed++), smooth_noise(ts, seed++)});
    }
    cases.push_back(meter_scene({621, 456}, {80, 24}, seed++, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cv::Mat result;
        cv::matchTemplate(c.frame, c.templ, result, cv::TM_SQDIFF_NORMED);
        double ref_value = 0.0;
        cv::Point ref_loc;
        cv::minMaxLoc(result, &ref_value, nullptr, &ref_loc, nullptr);
        const MatchOutcome ours = best_match(c.frame, c.templ);
        if (ours.location != ref_loc) {
            EXPECT_NEAR(result.at<float>(ours.location), result.at<float>(ref_loc),
                        OPENCV_TOLERANCE)
                << "ours " << ours.location << " OpenCV " << ref_loc;
        }
        EXPECT_NEAR(ours.score, 1.0 - ref_value, OPENCV_TOLERANCE);
    }
}

}  // namespace
}  // namespace matching
