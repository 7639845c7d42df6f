// The score text of frames only proven far below the threshold: their exact
// score is a search of its own, so it is computed at most once a second, except
// right after an exact score, which must never stay shown once the picture
// near the threshold is gone.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "detection/report/status_updater.h"
#include "support/engine_harness.h"

namespace detection {
namespace {

using testing::EngineHarness;

TEST(StatusUpdaterScore, FarBelowScoresAreComputedAtMostOnceASecondAfterAnExactOne) {
    struct Step {
        double now_s;
        bool exact;
        double score;      // the sample's (exact) or the search's (far below)
        bool searched;     // whether the exact search ran
        const char* text;  // the score text posted, or "" for none
    };
    // Times in eighths of a second: exact in binary, no rounding at the edges.
    const std::vector<Step> steps = {
        {0.125, true, 0.82, false, "匹配度: 0.82"},
        // The picture leaves: the first far-below score is computed at once.
        {0.25, false, 0.40, true, "匹配度: 0.40"},
        // Within the second that follows, no search and no new text.
        {0.375, false, 0.55, false, ""},
        {1.125, false, 0.55, false, ""},
        // A second after the last search, the next one.
        {1.25, false, 0.55, true, "匹配度: 0.55"},
        // An exact score in between resets it: the next far-below frame is
        // computed at once again.
        {1.375, true, 0.78, false, "匹配度: 0.78"},
        {1.5, false, 0.41, true, "匹配度: 0.41"},
    };
    EngineHarness h;
    EngineContext engine{h.services(h.manual_clock)};
    StatusUpdater status(0.0);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.now_s);
        const int texts_before = h.view.count_events("score:");
        int searches = 0;
        StatusUpdater::Sample sample;
        sample.score = step.exact ? step.score : 0.0;
        sample.score_exact = step.exact;
        status.maybe_update(engine, sample, step.now_s, [&] {
            ++searches;
            return step.score;
        });
        EXPECT_EQ(searches, step.searched ? 1 : 0);
        const bool posted = h.view.count_events("score:") > texts_before;
        EXPECT_EQ(posted, std::string(step.text) != "");
        if (posted) {
            EXPECT_EQ(h.view.events().back(), std::string("score:") + step.text);
        }
    }
}

}  // namespace
}  // namespace detection
