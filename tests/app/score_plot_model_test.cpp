// The live score plot's model fed by a stream of results as the detection
// threads hand them over.
#include "app/score_plot_model.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace app {
namespace {

using detection::ScoreSample;

ScoreSample score(double time_s, double value, bool far_below = false) {
    ScoreSample s;
    s.time_s = time_s;
    s.score = value;
    s.far_below = far_below;
    return s;
}

ScoreSample reaction(double time_s, double release_latency_ms, double back_key_latency_ms = 2.0) {
    ScoreSample s;
    s.kind = ScoreSample::Kind::Reaction;
    s.time_s = time_s;
    s.score = 0.95;
    s.latency_ms = back_key_latency_ms;
    s.release_latency_ms = release_latency_ms;
    return s;
}

TEST(ScorePlotModelTest, PointsBelowTheBandSitOnItsBottomEdge) {
    ScorePlotModel model;
    model.set_threshold(0.9);
    EXPECT_DOUBLE_EQ(model.band_low(), 0.75);
    model.add({score(1.0, 0.2), score(1.1, 0.8), score(1.2, 0.99, true), score(1.3, 1.0)});
    const auto& points = model.points();
    ASSERT_EQ(points.size(), 4U);
    EXPECT_TRUE(points[0].at_floor);
    EXPECT_DOUBLE_EQ(points[0].score, 0.75);
    EXPECT_FALSE(points[1].at_floor);
    EXPECT_DOUBLE_EQ(points[1].score, 0.8);
    EXPECT_TRUE(points[2].at_floor);  // far below: its number means nothing
    EXPECT_DOUBLE_EQ(points[2].score, 0.75);
    EXPECT_DOUBLE_EQ(points[3].score, 1.0);
    // A band reaching under 0 starts at 0.
    model.set_threshold(0.1);
    EXPECT_DOUBLE_EQ(model.band_low(), 0.0);
}

// With a set, the plot follows one template: its own exact score, its own
// bound, and a gap where a frame never searched it; the shot's peak is its own.
TEST(ScorePlotModelTest, FollowingATemplateOfASetShowsWhatWasProvenAboutIt) {
    using Known = detection::TemplateProof::Known;
    const auto set_frame = [](double time_s, detection::TemplateProof dunk,
                              detection::TemplateProof free_throw) {
        ScoreSample s = score(time_s, std::max(dunk.score, free_throw.score));
        s.proofs[0] = dunk;
        s.proofs[1] = free_throw;
        return s;
    };
    ScorePlotModel model;
    model.set_threshold(0.85);
    model.add({score(0.5, 0.8)});
    model.follow_template(1);
    EXPECT_TRUE(model.points().empty());  // a change starts afresh
    model.add({set_frame(1.0, {Known::Exact, 0.95F}, {Known::NotSearched, 0.0F}),
               set_frame(1.1, {Known::Exact, 0.80F}, {Known::Exact, 0.86F}),
               set_frame(1.2, {Known::Exact, 0.97F}, {Known::Under, 0.80F}),
               set_frame(1.3, {Known::Under, 0.85F}, {Known::Exact, 0.60F})});
    const auto& points = model.points();
    ASSERT_EQ(points.size(), 3U);  // the frame the dunk reacted to never searched it
    EXPECT_FLOAT_EQ(static_cast<float>(points[0].score), 0.86F);
    EXPECT_TRUE(points[1].at_floor);  // proven below 0.80: no number shown
    EXPECT_TRUE(points[2].at_floor);
    ASSERT_TRUE(model.last_shot_peak());
    EXPECT_FLOAT_EQ(static_cast<float>(*model.last_shot_peak()), 0.86F);  // not the dunk's 0.97
}

TEST(ScorePlotModelTest, PeakOfTheLastShotAndReactionFiguresAcrossBatches) {
    ScorePlotModel model;
    model.set_threshold(0.9);
    EXPECT_EQ(shot_peak_text(model), "最近一球峰值: -");
    EXPECT_EQ(reaction_count_text(model), "本次反应: 0 次");
    EXPECT_EQ(reaction_latency_text(model), "反应延迟: -");
    // Shot 1 climbs to 0.88 and falls out of the band without a reaction.
    model.add({score(1.0, 0.5), score(1.1, 0.8), score(1.2, 0.88)});
    EXPECT_EQ(shot_peak_text(model), "最近一球峰值: 0.88");  // under way
    model.add({score(1.3, 0.85), score(1.4, 0.3)});
    EXPECT_EQ(shot_peak_text(model), "最近一球峰值: 0.88");
    // Shot 2 reaches 0.97 with a reaction; a far-below result ends it.
    model.add({score(2.0, 0.93), reaction(2.0, 12.4), score(2.02, 0.97)});
    model.add({score(2.1, 0.95), score(2.2, 0.0, true)});
    EXPECT_EQ(shot_peak_text(model), "最近一球峰值: 0.97");
    EXPECT_EQ(reaction_count_text(model), "本次反应: 1 次");
    EXPECT_EQ(reaction_latency_text(model), "反应延迟: 12 ms");
    // A reaction that sent no key has no latency.
    model.add({reaction(3.0, detection::NO_LATENCY_MS, detection::NO_LATENCY_MS)});
    EXPECT_EQ(reaction_count_text(model), "本次反应: 2 次");
    EXPECT_EQ(reaction_latency_text(model), "反应延迟: -");

    model.reset();
    EXPECT_EQ(shot_peak_text(model), "最近一球峰值: -");
    EXPECT_EQ(reaction_count_text(model), "本次反应: 0 次");
    EXPECT_TRUE(model.points().empty());
}

// The readout is the whole reaction up to the held keys' release; the back
// key's part is in the tooltip; each reaction replaces both figures.
TEST(ScorePlotModelTest, LatencyReadoutShowsTheReleaseAndItsTooltipTheBackKeyPart) {
    struct Case {
        double release_ms;
        double back_key_ms;
        const char* text;
        const char* back_key_part;  // the tooltip's end
    };
    const Case cases[] = {
        {55.4, 1.6, "反应延迟: 55 ms", "截取画面→按下背身键: 2 ms"},
        {57.0, detection::NO_LATENCY_MS, "反应延迟: 57 ms", "截取画面→按下背身键: -"},
        {detection::NO_LATENCY_MS, 3.0, "反应延迟: -", "截取画面→按下背身键: 3 ms"},
    };
    ScorePlotModel model;
    EXPECT_EQ(reaction_latency_tooltip(model),
              std::string(REACTION_LATENCY_EXPLANATION) + "\n其中 截取画面→按下背身键: -");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        model.add({reaction(1.0, c.release_ms, c.back_key_ms)});
        EXPECT_EQ(reaction_latency_text(model), c.text);
        const std::string tooltip = reaction_latency_tooltip(model);
        EXPECT_EQ(tooltip.rfind(REACTION_LATENCY_EXPLANATION, 0), 0U);
        EXPECT_EQ(tooltip.substr(tooltip.size() - std::string(c.back_key_part).size()),
                  c.back_key_part);
    }
    model.reset();
    EXPECT_EQ(reaction_latency_text(model), "反应延迟: -");
    EXPECT_FALSE(model.last_back_key_latency_ms());
}

TEST(ScorePlotModelTest, PruneKeepsTheLastWindowButNotTheCount) {
    ScorePlotModel model;
    std::vector<ScoreSample> batch;
    for (int i = 0; i <= 100; ++i) batch.push_back(score(100.0 + i * 0.1, 0.5));
    batch.push_back(reaction(101.0, 5.0));
    batch.push_back(reaction(109.0, 5.0));
    model.add(batch);
    model.prune(110.0);
    ASSERT_FALSE(model.points().empty());
    EXPECT_GE(model.points().front().time_s, 110.0 - ScorePlotModel::WINDOW_S - 1e-9);
    EXPECT_EQ(model.points().size(), 51U);  // 105.0 .. 110.0
    ASSERT_EQ(model.reaction_times().size(), 1U);
    EXPECT_DOUBLE_EQ(model.reaction_times().front(), 109.0);
    EXPECT_EQ(model.reaction_count(), 2);  // the run's count stays
    EXPECT_DOUBLE_EQ(*model.newest_time_s(), 110.0);
}

}  // namespace
}  // namespace app
