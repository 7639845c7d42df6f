// A run that watches a set of templates: every frame is decided against each
// of them with one threshold, the first to reach it reacts.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "detection/frame/repeated_frame.h"
#include "detection/frame/set_decision.h"
#include "detection/run/run_control.h"
#include "support/engine_harness.h"
#include "support/wait.h"

namespace detection {
namespace {

using namespace testing;
using test_support::wait_until;

// Two meters that look nothing alike, and where each sits in the region.
const cv::Point DUNK_AT(10, 10);
const cv::Point FREE_THROW_AT(60, 40);

cv::Mat dunk_meter() {
    return noise_image(16, 12, 11);
}
cv::Mat free_throw_meter() {
    return noise_image(20, 14, 12);
}

enum class Shown { Neither, Dunk, FreeThrow, Both };

// The region's picture with the meters that `shown` asks for.
cv::Mat picture(Shown shown) {
    cv::Mat image = noise_image(REGION_WIDTH, REGION_HEIGHT, 50);
    if (shown == Shown::Dunk || shown == Shown::Both) {
        dunk_meter().copyTo(image(cv::Rect(DUNK_AT, cv::Size(16, 12))));
    }
    if (shown == Shown::FreeThrow || shown == Shown::Both) {
        free_throw_meter().copyTo(image(cv::Rect(FREE_THROW_AT, cv::Size(20, 14))));
    }
    return image;
}

NamedTemplate named(std::string name, const cv::Mat& image) {
    return {std::move(name), std::make_shared<const cv::Mat>(image)};
}

const TemplateSet DUNK_THEN_FREE_THROW = {named("扣篮", dunk_meter()),
                                          named("罚球", free_throw_meter())};
const TemplateSet FREE_THROW_THEN_DUNK = {named("罚球", free_throw_meter()),
                                          named("扣篮", dunk_meter())};

TEST(SetDecision, FirstTemplateToReachTheThresholdDecidesTiesToTheEarlier) {
    struct Case {
        const char* what;
        const TemplateSet* set;
        Shown shown;
        bool found;
        std::size_t index;
    };
    const Case cases[] = {
        {"dunk only", &DUNK_THEN_FREE_THROW, Shown::Dunk, true, 0},
        {"free throw only", &DUNK_THEN_FREE_THROW, Shown::FreeThrow, true, 1},
        {"both: the earlier", &DUNK_THEN_FREE_THROW, Shown::Both, true, 0},
        {"both, other order: the earlier", &FREE_THROW_THEN_DUNK, Shown::Both, true, 0},
        {"free throw first, dunk shown", &FREE_THROW_THEN_DUNK, Shown::Dunk, true, 1},
        {"neither", &DUNK_THEN_FREE_THROW, Shown::Neither, false, 0},
    };
    const double threshold = 0.9;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const cv::Mat frame = picture(c.shown);
        const SetDecision decided = decide_frame_against_set(frame, *c.set, threshold);
        const bool found =
            decided.decision.score_exact && decided.decision.outcome.score >= threshold;
        EXPECT_EQ(found, c.found);
        if (!c.found) continue;
        EXPECT_EQ(decided.index, c.index);
        const bool dunk = (*c.set)[decided.index].name == "扣篮";
        EXPECT_EQ(decided.decision.outcome.location, dunk ? DUNK_AT : FREE_THROW_AT);
    }
}

// Near the threshold every template has an exact score: the result carries the
// best of them, whichever template it came from.
TEST(SetDecision, WithoutAMatchTheBestExactScoreOfTheSetIsKept) {
    cv::Mat frame = picture(Shown::FreeThrow);
    // The free-throw meter half faded: a good score, below a strict threshold.
    frame(cv::Rect(FREE_THROW_AT, cv::Size(20, 7))) *= 0.5;
    const double best = best_exact_score(frame, DUNK_THEN_FREE_THROW);
    ASSERT_LT(best, 0.99);
    const SetDecision decided = decide_frame_against_set(frame, DUNK_THEN_FREE_THROW, best + 0.01);
    EXPECT_TRUE(decided.decision.score_exact);
    EXPECT_EQ(decided.index, 1U);
    EXPECT_DOUBLE_EQ(decided.decision.outcome.score, best);
}

// The band says how far below the threshold a score is known exactly: a frame
// inside the wide band but below the narrow one gets its exact score from the
// wide band, and from the narrow band only the bound it was proven below, which
// its result carries as the score it shows.
TEST(SetDecision, TheBandSetsWhichScoresAreExactAndTheResultShowsTheProvenBound) {
    cv::Mat frame = picture(Shown::FreeThrow);
    frame(cv::Rect(FREE_THROW_AT, cv::Size(20, 7))) *= 0.5;
    const double best = best_exact_score(frame, DUNK_THEN_FREE_THROW);
    const double threshold = best + 0.10;  // within 0.15, not within 0.05
    ASSERT_LE(threshold, 1.0);
    const auto set = std::make_shared<const TemplateSet>(DUNK_THEN_FREE_THROW);

    const SetDecision wide =
        decide_frame_against_set(frame, *set, threshold, matching::EXACT_SCORE_BAND);
    EXPECT_TRUE(wide.decision.score_exact);
    EXPECT_DOUBLE_EQ(wide.decision.outcome.score, best);

    const SetDecision narrow =
        decide_frame_against_set(frame, *set, threshold, matching::NARROW_SCORE_BAND);
    EXPECT_FALSE(narrow.decision.score_exact);
    const double bound = threshold - matching::NARROW_SCORE_BAND;
    EXPECT_DOUBLE_EQ(narrow.decision.outcome.score, bound);
    EXPECT_LT(best, bound);  // honest: the real score lies below what is shown
    const MatchResult result = classify_set_decision(FrameData{}, narrow, set, threshold, 0);
    EXPECT_FALSE(result.match_found);
    EXPECT_FALSE(result.score_exact);
    EXPECT_DOUBLE_EQ(result.max_val, bound);
}

// Each template reacts at its own threshold (the first, or one without its
// own, at the run's), and the decision says what it proved about each one:
// templates after the one that reacted were never searched.
TEST(SetDecision, EachTemplateReactsAtItsOwnThresholdAndTheProofsSayWhatWasSearched) {
    using Known = TemplateProof::Known;
    cv::Mat faded = picture(Shown::FreeThrow);
    faded(cv::Rect(FREE_THROW_AT, cv::Size(20, 7))) *= 0.5;
    const double free_throw_score = matching::best_match(faded, free_throw_meter()).score;
    ASSERT_LT(free_throw_score, 0.85);
    struct OwnThresholdCase {
        const char* what;
        Shown shown;
        double run_threshold;
        std::optional<double> free_throw_threshold;
        bool found;
        std::size_t index;
        Known free_throw_known;
    };
    const OwnThresholdCase cases[] = {
        {"free throw below the run's, above its own", Shown::FreeThrow, 0.9,
         free_throw_score - 0.01, true, 1, Known::Exact},
        {"free throw below its own", Shown::FreeThrow, free_throw_score - 0.01,
         free_throw_score + 0.01, false, 0, Known::Exact},
        {"none of its own: the run's", Shown::FreeThrow, free_throw_score - 0.01, std::nullopt,
         true, 1, Known::Exact},
        {"the dunk reacts first: free throw never searched", Shown::Both, 0.9, 0.5, true, 0,
         Known::NotSearched},
    };
    for (const OwnThresholdCase& c : cases) {
        SCOPED_TRACE(c.what);
        TemplateSet set = DUNK_THEN_FREE_THROW;
        set[1].threshold = c.free_throw_threshold;
        const auto shared = std::make_shared<const TemplateSet>(set);
        const cv::Mat frame = c.shown == Shown::FreeThrow ? faded : picture(c.shown);
        const SetDecision decided = decide_frame_against_set(frame, *shared, c.run_threshold);
        const MatchResult result =
            classify_set_decision(FrameData{frame}, decided, shared, c.run_threshold, 0);
        EXPECT_EQ(result.match_found, c.found);
        if (c.found) {
            EXPECT_EQ(decided.index, c.index);
        }
        EXPECT_NE(decided.proofs[0].known, Known::NotSearched);
        EXPECT_EQ(decided.proofs[1].known, c.free_throw_known);
        if (c.free_throw_known == Known::Exact) {
            EXPECT_FLOAT_EQ(decided.proofs[1].score, static_cast<float>(free_throw_score));
        }
        EXPECT_EQ(result.proofs, decided.proofs);
    }
}

// The shown score of the set starts with the template that led the time
// before and only checks the others against it: whichever template leads,
// and however that changes from frame to frame, it is the best of the set.
TEST(SetDecision, BestExactScoreOfTheSetWhicheverTemplateLeads) {
    const auto faded = [](Shown shown, double factor) {
        cv::Mat frame = picture(shown);
        frame(cv::Rect(DUNK_AT, cv::Size(16, 6))) *= factor;
        frame(cv::Rect(FREE_THROW_AT, cv::Size(20, 7))) *= factor;
        return frame;
    };
    const cv::Mat frames[] = {faded(Shown::FreeThrow, 0.6), faded(Shown::FreeThrow, 0.9),
                              faded(Shown::Dunk, 0.7),      faded(Shown::Neither, 1.0),
                              faded(Shown::Both, 0.8),      faded(Shown::Dunk, 1.0),
                              faded(Shown::FreeThrow, 0.5), faded(Shown::Neither, 1.0)};
    for (const TemplateSet* set : {&DUNK_THEN_FREE_THROW, &FREE_THROW_THEN_DUNK}) {
        for (const cv::Mat& frame : frames) {
            double expected = 0.0;
            for (const NamedTemplate& templ : *set) {
                expected = std::max(expected, matching::best_match(frame, *templ.image).score);
            }
            EXPECT_EQ(best_exact_score(frame, *set), expected);
        }
    }
}

TEST(SetDecision, RepeatedPictureReusesTheDecisionOnlyUnderTheSameSet) {
    const auto set = std::make_shared<const TemplateSet>(DUNK_THEN_FREE_THROW);
    const auto same_content = std::make_shared<const TemplateSet>(DUNK_THEN_FREE_THROW);
    GrabSequence grabs;
    const GrabIdentity first = grabs.next(picture(Shown::FreeThrow));
    const GrabIdentity again = grabs.next(picture(Shown::FreeThrow));
    RepeatedFrameDecision repeated;
    repeated.remember(first, set, 0.9, SetDecision{{}, 1});
    const std::optional<SetDecision> reused = repeated.reuse(again, set, 0.9);
    ASSERT_TRUE(reused.has_value());
    EXPECT_EQ(reused->index, 1U);
    // A set published afresh (a template added, removed or renamed) is decided afresh.
    EXPECT_FALSE(repeated.reuse(again, same_content, 0.9).has_value());
    EXPECT_FALSE(repeated.reuse(again, set, 0.8).has_value());
    EXPECT_FALSE(repeated.reuse(grabs.next(picture(Shown::Dunk)), set, 0.9).has_value());
}

// Whole runs, in both modes: the set is published as the control window does,
// the picture stays, the clock does not move (so the cooldown never ends).
enum class Mode { Pipeline, SingleThread };

void run_on(EngineHarness& h, Mode mode, Shown shown) {
    edit_settings(h.state,
                  [&](settings::SettingsState& s) { s.use_multithread = mode == Mode::Pipeline; });
    h.state.set_template(DUNK_THEN_FREE_THROW[0].image);
    h.state.set_further_templates("扣篮", {DUNK_THEN_FREE_THROW[1]});
    h.screen.set_painter([shown](int, const Grab&) { return picture(shown); });
    RunControl control(h.services(h.manual_clock));
    control.toggle_matching();
    // Enough frames that a second reaction would have happened.
    EXPECT_TRUE(wait_until([&] { return h.screen.grab_count() >= 12; }));
    control.toggle_matching();
    EXPECT_TRUE(wait_until([&] { return control.live_thread_count() == 0; }));
    h.scheduler.run_until_idle();
}

int presses(const EngineHarness& h) {
    const std::vector<std::string> calls = h.keys.calls();
    return static_cast<int>(std::count(calls.begin(), calls.end(), "press_back_key"));
}

class TemplateSetRunTest : public ::testing::TestWithParam<Mode> {};

TEST_P(TemplateSetRunTest, EitherTemplateTriggersOnceAndSaysWhichAfterTheReactionLines) {
    struct Case {
        Shown shown;
        const char* name;
    };
    for (const Case c :
         {Case{Shown::Dunk, "扣篮"}, Case{Shown::FreeThrow, "罚球"}, Case{Shown::Both, "扣篮"}}) {
        SCOPED_TRACE(c.name);
        EngineHarness h;
        run_on(h, GetParam(), c.shown);
        EXPECT_EQ(presses(h), 1);
        const std::vector<std::string> lines = h.console.lines();
        const auto reaction = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.rfind("检测到匹配，但没有检测到可松开的按键", 0) == 0;
        });
        ASSERT_NE(reaction, lines.end());
        ASSERT_NE(reaction + 1, lines.end());
        EXPECT_EQ(*(reaction + 1), std::string("匹配模板: ") + c.name);
        EXPECT_EQ(count_lines_starting(h.console, "匹配模板: "), 1);
        EXPECT_TRUE(h.view.has_event(std::string("template_note:最近触发的模板: ") + c.name));
        EXPECT_TRUE(h.view.has_event("alert:reaction"));
        // The first template is the dunk meter; a further one says its name.
        EXPECT_TRUE(h.view.has_event(std::string("alert_text:🏀 ") + c.name + "! 🏀"));
    }
}

TEST_P(TemplateSetRunTest, NeitherTemplateTriggersNothing) {
    EngineHarness h;
    run_on(h, GetParam(), Shown::Neither);
    EXPECT_EQ(presses(h), 0);
    EXPECT_EQ(count_lines_starting(h.console, "匹配模板: "), 0);
    EXPECT_FALSE(h.view.has_event("alert:reaction"));
    // The plot still gets a score for the frames.
    EXPECT_FALSE(h.view.scores().empty());
}

// One template, as before the set: no line and no tooltip about templates.
TEST_P(TemplateSetRunTest, ASingleTemplateReportsExactlyAsBefore) {
    EngineHarness h;
    edit_settings(h.state, [&](settings::SettingsState& s) {
        s.use_multithread = GetParam() == Mode::Pipeline;
    });
    RunControl control(h.services(h.manual_clock));
    control.toggle_matching();
    EXPECT_TRUE(wait_until([&] { return presses(h) == 1 && h.screen.grab_count() >= 5; }));
    control.toggle_matching();
    EXPECT_TRUE(wait_until([&] { return control.live_thread_count() == 0; }));
    EXPECT_EQ(count_lines_starting(h.console, "匹配模板: "), 0);
    EXPECT_EQ(h.view.count_events("template_note:"), 0);
}

INSTANTIATE_TEST_SUITE_P(BothModes, TemplateSetRunTest,
                         ::testing::Values(Mode::Pipeline, Mode::SingleThread),
                         [](const auto& info) {
                             return info.param == Mode::Pipeline ? "Pipeline" : "SingleThread";
                         });

}  // namespace
}  // namespace detection
