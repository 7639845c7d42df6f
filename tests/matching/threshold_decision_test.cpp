// The threshold decision against brute force: every frame whose best score is
// at least threshold - band gets exactly the brute-force location and score
// (ties included), and every frame further below is refuted, for thresholds
// just above, at and just below the best score and around the band's edge.
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

#include "matcher_test_images.h"
#include "matching/template_search.h"

namespace matching {
namespace {

using namespace matching::testing;

// Thresholds this close to the band's lower edge may go either way (the edge
// is computed in double); an exact answer must still be right.
constexpr double EDGE = 1e-9;

struct DecisionCase {
    std::string name;
    cv::Mat frame;
    cv::Mat templ;
};

// A copy of the template with noise of the given amplitude added, planted in
// smooth noise: the best score falls as the damage grows.
DecisionCase damaged_copy(int amplitude, std::uint64_t seed) {
    const cv::Mat templ = smooth_noise({14, 10}, seed);
    cv::Mat frame = smooth_noise({64, 48}, seed + 1);
    cv::Mat damaged = templ.clone();
    if (amplitude > 0) {
        cv::Mat delta(templ.size(), CV_16SC3);
        cv::RNG rng(seed + 2);
        rng.fill(delta, cv::RNG::UNIFORM, -amplitude, amplitude + 1);
        cv::Mat wide;
        templ.convertTo(wide, CV_16SC3);
        wide += delta;
        wide.convertTo(damaged, CV_8UC3);
    }
    plant(frame, damaged, {37, 21});
    return {"damage " + std::to_string(amplitude), frame, templ};
}

std::vector<DecisionCase> decision_cases() {
    std::vector<DecisionCase> list;
    for (int amplitude : {0, 8, 30, 70, 140})
        list.push_back(damaged_copy(amplitude, 300 + amplitude));
    list.push_back({"noise without the template", noise({64, 48}, 11), noise({14, 10}, 12)});
    list.push_back({"smooth noise without the template", smooth_noise({64, 48}, 13),
                    smooth_noise({14, 10}, 14)});
    {
        // Exact ties: the template tiled over the frame, the first in row order wins.
        const cv::Mat templ = noise({9, 6}, 90);
        cv::Mat tiled;
        cv::repeat(templ, 5, 6, tiled);
        list.push_back({"tiled copies", tiled(cv::Rect(4, 3, 40, 25)).clone(), templ});
        // Two equally damaged copies, on two rows.
        cv::Mat frame = smooth_noise({50, 40}, 91);
        plant(frame, templ, {30, 10});
        plant(frame, templ, {4, 25});
        frame.at<cv::Vec3b>(12, 33)[0] ^= 1;
        frame.at<cv::Vec3b>(27, 7)[0] ^= 1;
        list.push_back({"two damaged copies", frame, templ});
    }
    list.push_back({"flat frame", flat({40, 30}, {90, 120, 150}), noise({8, 8}, 15)});
    return list;
}

void expect_decision(const DecisionCase& c, const Reference& ref, double threshold,
                     FrameUse frame_use = FrameUse::New) {
    const double best = 1.0 - ref.value;
    const ThresholdDecision d =
        decide_threshold(c.frame, c.templ, threshold, EXACT_SCORE_BAND, frame_use);
    const double edge = threshold - EXACT_SCORE_BAND;
    SCOPED_TRACE(c.name + ", best " + std::to_string(best) + ", threshold " +
                 std::to_string(threshold));
    if (best >= edge + EDGE) {
        EXPECT_TRUE(d.score_exact);
    } else if (best < edge - EDGE) {
        EXPECT_FALSE(d.score_exact);
    }
    if (d.score_exact) {
        EXPECT_EQ(d.outcome.location, ref.location);
        EXPECT_EQ(d.outcome.score, best);
        // The match decision the worker makes from it.
        EXPECT_EQ(d.outcome.score >= threshold, best >= threshold);
    }
}

TEST(ThresholdDecision, ExactInTheBandRefutedBelowItAgainstBruteForce) {
    for (const DecisionCase& c : decision_cases()) {
        const Reference ref = brute_force(c.frame, c.templ);
        const double best = 1.0 - ref.value;
        const double thresholds[] = {
            best + 1e-12,                    // just above: no match, exact score
            best,                            // at: a match
            best - 1e-12,                    // just below: a match
            best + EXACT_SCORE_BAND / 2,     // inside the band
            best + EXACT_SCORE_BAND - 1e-6,  // at the band's lower edge, inside
            best + EXACT_SCORE_BAND + 1e-6,  // just outside it: refuted
            best + 0.5,                      // far above the best score
            0.9,                             // the default threshold
            0.1,                             // band reaching below 0: always exact
        };
        for (const double threshold : thresholds) expect_decision(c, ref, threshold);
    }
}

// The check of a shown score against a floor: exactly best_match's score from
// the floor up, none below it; interleaved with decisions on one thread, as
// the single-thread loop does, neither kind may make the other wrong.
TEST(ThresholdDecision, BestScoreFromAFloorAgainstBruteForce) {
    std::thread([] {
        for (int round = 0; round < 2; ++round) {
            for (const DecisionCase& c : decision_cases()) {
                const Reference ref = brute_force(c.frame, c.templ);
                const double best = 1.0 - ref.value;
                for (const double floor :
                     {0.0, best - 0.3, best - 1e-9, best, best + 1e-9, best + 0.05, 1.0}) {
                    SCOPED_TRACE(c.name + ", best " + std::to_string(best) + ", floor " +
                                 std::to_string(floor));
                    const std::optional<double> score = best_score_from(c.frame, c.templ, floor);
                    if (best >= floor + EDGE) {
                        ASSERT_TRUE(score.has_value());
                        EXPECT_EQ(*score, best);
                    } else if (best < floor - EDGE) {
                        EXPECT_FALSE(score.has_value());
                    } else if (score) {
                        EXPECT_EQ(*score, best);
                    }
                    expect_decision(c, ref, 0.9);
                }
            }
        }
    }).join();
}

// Decisions and exact searches interleaved on one thread, as a worker and the
// status report do: the hints each kind keeps must not make the other wrong.
TEST(ThresholdDecision, InterleavedWithExactSearchesOnOneThread) {
    std::thread([] {
        for (int round = 0; round < 3; ++round) {
            for (const DecisionCase& c : decision_cases()) {
                const Reference ref = brute_force(c.frame, c.templ);
                expect_decision(c, ref, 0.9);
                const MatchOutcome exact = best_match(c.frame, c.templ);
                EXPECT_EQ(exact.location, ref.location) << c.name;
                EXPECT_EQ(exact.score, 1.0 - ref.value) << c.name;
            }
        }
    }).join();
}

// A run decides each frame against a set of templates in turn, and its frames
// arrive in reused buffers: what one search prepared (the frame's integrals,
// a template's levels) must never stand in for other pixels at the same
// address. On the dark noise frame a cheaper pass settles the bright template
// 0 without integrals, while the dark template 1 needs them. Runs of busy frames of every
// length go before, so that whatever the cheaper pass's schedule, some set on
// the noise frame starts with it right after a busy frame's integrals. Six
// templates take turns, more than are kept, and one is rewritten in place.
TEST(ThresholdDecision, SetsOfTemplatesOverOneReusedFrameBuffer) {
    std::vector<cv::Mat> templates{noise({14, 10}, 499, 230, 256), noise({14, 10}, 498, 0, 40)};
    for (std::uint64_t seed = 0; seed < 4; ++seed)
        templates.push_back(smooth_noise({14, 10}, 500 + seed));
    const cv::Size size{160, 120};
    std::vector<cv::Mat> busy;
    for (int i = 0; i < 3; ++i) {
        cv::Mat frame = smooth_noise(size, 510 + i);
        plant(frame, templates[static_cast<std::size_t>(2 + i)], {9 + 41 * i, 5 + 37 * i});
        busy.push_back(frame);
    }
    cv::Mat mixed = noise(size, 520, 0, 40);
    for (int t = 1; t < 6; ++t)
        plant(mixed, templates[static_cast<std::size_t>(t)], {28 * t, 20 * t});
    const auto references = [&](const cv::Mat& content) {
        std::vector<Reference> refs;
        for (const cv::Mat& templ : templates) refs.push_back(brute_force(content, templ));
        return refs;
    };
    std::thread([&] {
        std::vector<std::vector<Reference>> busy_refs;
        for (const cv::Mat& frame : busy) busy_refs.push_back(references(frame));
        std::vector<Reference> mixed_refs = references(mixed);
        cv::Mat buffer(size, CV_8UC3);
        const std::uint8_t* const address = buffer.data;
        // Decides the buffer, holding `content`, against the templates `set`.
        const auto decide_set = [&](const cv::Mat& content, const std::vector<Reference>& refs,
                                    const std::vector<std::size_t>& set, const std::string& name) {
            content.copyTo(buffer);
            ASSERT_EQ(buffer.data, address);
            for (std::size_t i = 0; i < set.size(); ++i) {
                const std::size_t t = set[i];
                const DecisionCase c{name + ", template " + std::to_string(t), buffer,
                                     templates[t]};
                expect_decision(c, refs[t], i % 2 == 0 ? 0.9 : 0.6,
                                i == 0 ? FrameUse::New : FrameUse::SameAsLastSearch);
            }
        };
        for (std::size_t run = 0; run < 24; ++run) {
            if (run == 12) {
                // Same address, same size, other pixels.
                smooth_noise({14, 10}, 530).copyTo(templates[2]);
                plant(busy[0], templates[2], {120, 90});
                for (std::size_t i = 0; i < busy.size(); ++i) busy_refs[i] = references(busy[i]);
                mixed_refs = references(mixed);
            }
            const std::string name = "run " + std::to_string(run);
            for (int i = 0; i < 20; ++i) decide_set(mixed, mixed_refs, {0}, name + ", noise");
            for (std::size_t i = 0; i <= run; ++i) {
                const std::size_t k = i % busy.size();
                decide_set(busy[k], busy_refs[k], {2 + i % 4},
                           name + ", busy " + std::to_string(k));
            }
            decide_set(mixed, mixed_refs, {0, 1, 2 + run % 4}, name + ", noise set");
            decide_set(busy[1], busy_refs[1], {3, 1, 2}, name + ", busy set");
        }
    }).join();
}

TEST(ThresholdDecision, SizeRulesAsTheExactSearch) {
    const cv::Mat frame = smooth_noise({30, 20}, 40);
    EXPECT_THROW(decide_threshold(frame, noise({31, 10}, 41), 0.9), cv::Exception);
    EXPECT_THROW(decide_threshold(frame, cv::Mat(), 0.9), cv::Exception);
    // A template larger in both directions swaps roles, as in the exact search.
    const cv::Mat big = smooth_noise({40, 30}, 42);
    const MatchOutcome exact = best_match(frame, big);
    const ThresholdDecision d = decide_threshold(frame, big, 1.0 - exact.score / 2);
    if (d.score_exact) {
        EXPECT_EQ(d.outcome.location, exact.location);
        EXPECT_EQ(d.outcome.score, exact.score);
    }
    const ThresholdDecision at = decide_threshold(frame, big, exact.score);
    ASSERT_TRUE(at.score_exact);
    EXPECT_EQ(at.outcome.location, exact.location);
}

}  // namespace
}  // namespace matching
