// The first pass on block sums against brute force: a frame is refuted only
// when every window's value is above the cap, and whatever the pass settles
// otherwise is exactly the brute-force location and value (ties included).
#include <cmath>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

#include "matcher_test_images.h"
#include "matching/internal/block_refutation.h"
#include "matching/template_search.h"

namespace matching {
namespace {

using namespace matching::testing;

struct RefutationCase {
    std::string name;
    cv::Mat frame;
    cv::Mat templ;
};

// Black and white squares of `side` pixels, chosen at random.
cv::Mat squares(cv::Size size, int side, std::uint64_t seed) {
    cv::Mat m(size, CV_8UC3);
    cv::RNG rng(seed);
    for (int by = 0; by < size.height; by += side) {
        for (int bx = 0; bx < size.width; bx += side) {
            const cv::Rect r = cv::Rect(bx, by, side, side) & cv::Rect({0, 0}, size);
            m(r).setTo(rng.uniform(0, 2) != 0 ? cv::Scalar::all(255) : cv::Scalar::all(0));
        }
    }
    return m;
}

// Copies of a piece of the frame at an offset that no block grid lines up
// with, with a little damage: the best value is small but not 0.
RefutationCase cut_from(std::string name, const cv::Mat& frame, cv::Rect piece, int damage_px) {
    cv::Mat templ = frame(piece).clone();
    cv::RNG rng(piece.x * 31 + piece.y);
    for (int i = 0; i < damage_px; ++i) {
        templ.at<cv::Vec3b>(rng.uniform(0, templ.rows), rng.uniform(0, templ.cols))[1] ^= 0x5a;
    }
    return {std::move(name), frame, templ};
}

std::vector<RefutationCase> refutation_cases() {
    std::vector<RefutationCase> list;
    const cv::Size templ_sizes[] = {{1, 1}, {1, 9}, {9, 1}, {3, 5}, {13, 9}, {17, 31}, {33, 17}};
    std::uint64_t seed = 500;
    for (const cv::Size ts : templ_sizes) {
        const std::string size = " " + std::to_string(ts.width) + "x" + std::to_string(ts.height);
        list.push_back(
            {"flat frame, noise template" + size, flat({45, 38}, {40, 60, 80}), noise(ts, seed++)});
        list.push_back({"flat frame, flat template" + size, flat({45, 38}, {40, 60, 80}),
                        flat(ts, {200, 180, 160})});
        list.push_back({"noise" + size, noise({47, 41}, seed++), noise(ts, seed++)});
        list.push_back(
            {"smooth noise" + size, smooth_noise({47, 41}, seed++), smooth_noise(ts, seed++)});
        list.push_back({"dark noise, bright template" + size, noise({43, 39}, seed++, 0, 40),
                        noise(ts, seed++, 180, 256)});
        const cv::Mat contrast = squares({46, 40}, 3, seed++);
        list.push_back(
            cut_from("high contrast, cut out" + size, contrast, cv::Rect({5, 7}, ts), 2));
        list.push_back({"high contrast, other squares" + size, contrast, squares(ts, 2, seed++)});
        // A dark patch on a bright screen and a bright one on a dark screen, at
        // offsets off the block grid: the sums at the cells' edges decide.
        for (const bool dark_patch : {true, false}) {
            cv::Mat frame =
                dark_patch ? noise({44, 40}, seed++, 200, 256) : noise({44, 40}, seed++, 0, 40);
            const cv::Mat patch =
                dark_patch ? noise(ts, seed++, 0, 50) : noise(ts, seed++, 190, 256);
            plant(frame, patch, {6, 5});
            list.push_back(cut_from(std::string(dark_patch ? "dark" : "bright") + " patch" + size,
                                    frame, cv::Rect({6, 5}, ts), 1));
        }
        const cv::Mat smooth = smooth_noise({50, 42}, seed++);
        list.push_back(cut_from("smooth, cut out" + size, smooth, cv::Rect({11, 6}, ts), 3));
    }
    {
        // Exact ties: the template tiled over the frame, the first in row order wins.
        const cv::Mat templ = noise({7, 5}, 90);
        cv::Mat tiled;
        cv::repeat(templ, 9, 8, tiled);
        list.push_back({"tiled copies", tiled(cv::Rect(3, 2, 50, 40)).clone(), templ});
    }
    return list;
}

// Caps around the best value: just above, at and just below it, and far on
// either side.
std::vector<double> caps_around(double best) {
    std::vector<double> caps;
    for (const double cap : {best + 1e-12, best, best - 1e-12, best + 0.05, best - 0.05, best + 0.3,
                             best - 0.3, 0.0, 0.25, 0.999}) {
        if (cap >= 0.0 && cap < 1.0) caps.push_back(cap);
    }
    return caps;
}

TEST(BlockRefutation, SettlesExactlyOrRefutesOnlyWithProofAgainstBruteForce) {
    const kernels::Kernels& k = kernels::best_kernels();
    int settled = 0, refuted = 0;
    for (const RefutationCase& c : refutation_cases()) {
        const Reference ref = brute_force(c.frame, c.templ);
        const double energy = cv::norm(c.templ, cv::NORM_L2SQR);
        if (energy == 0.0) continue;
        for (const double cap : caps_around(ref.value)) {
            SCOPED_TRACE(c.name + ", best value " + std::to_string(ref.value) + ", cap " +
                         std::to_string(cap));
            const auto got = detail::refute_by_blocks(c.frame, c.templ, k,
                                                      static_cast<std::uint64_t>(energy), cap);
            if (!got) continue;  // left to the full search
            ++settled;
            if (got->within_cap) {
                EXPECT_LE(ref.value, cap);
                EXPECT_EQ(got->location, ref.location);
                EXPECT_EQ(got->value, ref.value);
            } else {
                ++refuted;
                EXPECT_GT(ref.value, cap);
            }
        }
    }
    // The pass must actually answer for these small frames, both ways.
    EXPECT_GT(settled, 100);
    EXPECT_GT(refuted, 20);
}

// Every window's value, brute force (sums exact in double for these sizes).
cv::Mat value_map(const cv::Mat& frame, const cv::Mat& templ) {
    const int w = templ.cols, h = templ.rows;
    const double t2 = cv::norm(templ, cv::NORM_L2SQR);
    cv::Mat values(frame.rows - h + 1, frame.cols - w + 1, CV_64F);
    for (int y = 0; y < values.rows; ++y) {
        for (int x = 0; x < values.cols; ++x) {
            const cv::Mat window = frame(cv::Rect(x, y, w, h));
            const double ssd = cv::norm(window, templ, cv::NORM_L2SQR);
            const double denom = std::sqrt(t2 * cv::norm(window, cv::NORM_L2SQR));
            values.at<double>(y, x) = ssd < denom ? ssd / denom : 1.0;
        }
    }
    return values;
}

// The proof itself, group by group: no window of a group ruled out has a value
// at or below the cap, at caps from tight to loose.
TEST(BlockRefutation, NoRuledOutGroupHoldsAWindowWithinTheCap) {
    const kernels::Kernels& k = kernels::best_kernels();
    long ruled_out_groups = 0;
    for (const RefutationCase& c : refutation_cases()) {
        const auto energy = static_cast<std::uint64_t>(cv::norm(c.templ, cv::NORM_L2SQR));
        if (energy == 0) continue;
        const cv::Mat values = value_map(c.frame, c.templ);
        for (const double cap : {0.05, 0.25, 0.5, 0.8, 0.95, 0.999}) {
            detail::RefutationStats stats;
            stats.keep_groups = true;
            detail::refute_by_blocks(c.frame, c.templ, k, energy, cap, &stats);
            const int f = stats.block_px;
            for (std::size_t g = 0; g < stats.ruled_out.size(); ++g) {
                if (!stats.ruled_out[g]) continue;
                ++ruled_out_groups;
                const int u = static_cast<int>(g) % stats.groups_across;
                const int v = static_cast<int>(g) / stats.groups_across;
                const cv::Rect group =
                    cv::Rect(u * f, v * f, f, f) & cv::Rect({0, 0}, values.size());
                double lowest = 1.0;
                cv::minMaxLoc(values(group), &lowest);
                EXPECT_GT(lowest, cap) << c.name << ", cap " << cap << ", group " << u << "," << v;
            }
        }
    }
    EXPECT_GT(ruled_out_groups, 1000);
}

// Through the decision a run takes: the same answers as brute force whether
// the first pass settles the frame or leaves it to the full search.
TEST(BlockRefutation, DecisionsMatchBruteForceAroundTheBand) {
    for (const RefutationCase& c : refutation_cases()) {
        const Reference ref = brute_force(c.frame, c.templ);
        const double best = 1.0 - ref.value;
        for (const double threshold :
             {best + 1e-12, best, best - 1e-12, best + EXACT_SCORE_BAND - 1e-6,
              best + EXACT_SCORE_BAND + 1e-6, 0.9}) {
            SCOPED_TRACE(c.name + ", best " + std::to_string(best) + ", threshold " +
                         std::to_string(threshold));
            const ThresholdDecision d = decide_threshold(c.frame, c.templ, threshold);
            const double edge = threshold - EXACT_SCORE_BAND;
            if (best >= edge + 1e-9) {
                ASSERT_TRUE(d.score_exact);
            } else if (best < edge - 1e-9) {
                EXPECT_FALSE(d.score_exact);
            }
            if (d.score_exact) {
                EXPECT_EQ(d.outcome.location, ref.location);
                EXPECT_EQ(d.outcome.score, best);
            }
        }
    }
}

// A frame far from the template is refuted by the first pass alone, and one
// that holds it leaves only the groups around it.
TEST(BlockRefutation, RefutesFarFramesAndKeepsOnlyTheGroupsAroundAMatch) {
    const kernels::Kernels& k = kernels::best_kernels();
    const cv::Mat templ = smooth_noise({40, 16}, 7);
    const auto energy = static_cast<std::uint64_t>(cv::norm(templ, cv::NORM_L2SQR));
    detail::RefutationStats stats;
    const cv::Mat dark = noise({300, 200}, 8, 0, 20);
    const auto far = detail::refute_by_blocks(dark, templ, k, energy, 0.25, &stats);
    ASSERT_TRUE(far.has_value());
    EXPECT_FALSE(far->within_cap);
    EXPECT_EQ(stats.surviving_groups, 0);

    cv::Mat holding = dark.clone();
    plant(holding, templ, {123, 77});
    const auto found = detail::refute_by_blocks(holding, templ, k, energy, 0.25, &stats);
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(found->within_cap);
    EXPECT_EQ(found->location, cv::Point(123, 77));
    EXPECT_EQ(found->value, 0.0);
    EXPECT_GT(stats.surviving_groups, 0);
    EXPECT_LT(stats.surviving_groups, stats.groups / 50);
}

}  // namespace
}  // namespace matching
