#include "app/threshold_debug_window.h"

#include <QApplication>
#include <QPushButton>

#include <algorithm>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/run_score_history.h"
#include "app/threshold_steps.h"
#include "ui/text_variable.h"

namespace app {
namespace {

class ThresholdDebugWindowTest : public ::testing::Test {
  protected:
    static QPushButton* button(QWidget* window, const QString& text) {
        for (auto* b : window->findChildren<QPushButton*>()) {
            if (b->text() == text) return b;
        }
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }
};

TEST(ThresholdSteps, StepClampAndFormat) {
    struct Case {
        const char* text;
        double delta;
        std::optional<std::string> result;
    };
    const Case cases[] = {
        {"0.90", -0.01, "0.89"},   {"0.90", 0.01, "0.91"},  {"1.0", 0.01, "1"},
        {"0.1", -0.01, "0.1"},     {"0.99", 0.01, "1"},     {"1.5", -0.01, "1"},
        {"0.05", 0.01, "0.1"},     {"0.865", 0.0, "0.865"}, {"abc", 0.01, std::nullopt},
        {"", -0.01, std::nullopt}, {" 0.5 ", 0.01, "0.51"}, {"nan", 0.01, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(step_threshold(c.text, c.delta), c.result) << c.text << " " << c.delta;
    }
}

TEST(ThresholdSteps, ValidRange) {
    for (const char* valid : {"1", "1.0", "0.1", "0.90", " 0.5"})
        EXPECT_TRUE(is_valid_threshold(valid)) << valid;
    for (const char* invalid : {"0.05", "1.01", "0.9a", "", "abc", "inf"})
        EXPECT_FALSE(is_valid_threshold(invalid)) << invalid;
}

TEST_F(ThresholdDebugWindowTest, StepsWriteTheSharedTextAndTheLabelFollows) {
    ui::TextVariable threshold(QStringLiteral("0.90"));
    QPointer<ThresholdDebugWindow> window;
    open_threshold_debug(window, threshold, nullptr);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->width(), 320);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window->label_text(), QStringLiteral("当前阈值: 0.90"));

    button(window, QStringLiteral("略晚"))->click();
    EXPECT_EQ(threshold.text(), QStringLiteral("0.89"));
    EXPECT_EQ(window->label_text(), QStringLiteral("🎯 当前阈值: 0.89"));

    threshold.set_text(QStringLiteral("0.8x"));  // typing elsewhere: label unchanged
    EXPECT_EQ(window->label_text(), QStringLiteral("🎯 当前阈值: 0.89"));
    button(window, QStringLiteral("略早"))->click();
    EXPECT_EQ(threshold.text(), QStringLiteral("0.8x"));

    // A second open raises the same window.
    ThresholdDebugWindow* first = window;
    open_threshold_debug(window, threshold, nullptr);
    EXPECT_EQ(window, first);

    // After closing, writes no longer reach it and the next open makes a new one.
    button(window, QStringLiteral("关闭"))->click();
    EXPECT_FALSE(window);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    threshold.set_text(QStringLiteral("0.7"));
    open_threshold_debug(window, threshold, nullptr);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->label_text(), QStringLiteral("当前阈值: 0.7"));
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A run at 100 frames a second with the threshold at 0.85: far-below frames
// (the matcher's bound 0.70) between shots in which the meter climbs to its
// release picture. Each shot reacts on its first frame at or over 0.85, two
// frames before its peak.
class RunFixture {
  public:
    void far_below(int frames) {
        for (int i = 0; i < frames; ++i) add_score(0.70, true);
    }
    void shot(double peak, bool reacts = true) {
        const double climb[] = {0.5, 0.6, 0.7, 0.8, 0.86, 0.93, peak, 0.9, 0.7, 0.5};
        for (const double score : climb) {
            if (reacts && score == 0.86) add_reaction(time_s_);
            add_score(score, false);
        }
    }
    void add_score(double score, bool bound) {
        detection::ScoreSample s;
        s.time_s = time_s_;
        s.score = score;
        s.far_below = bound;
        samples_.push_back(s);
        time_s_ += 0.01;
    }
    // A reaction on the next frame added.
    void react_now() { add_reaction(time_s_); }
    void add_reaction(double time_s) {
        detection::ScoreSample s;
        s.kind = detection::ScoreSample::Kind::Reaction;
        s.time_s = time_s;
        s.score = 0.86;
        samples_.push_back(s);
    }
    // As the plot hands them over: one batch, or shuffled in small batches
    // the way several matching threads deliver them.
    RunScoreHistory history(bool shuffled = false) const {
        RunScoreHistory history;
        std::vector<detection::ScoreSample> samples = samples_;
        if (shuffled) std::shuffle(samples.begin(), samples.end(), std::mt19937(7));
        for (std::size_t i = 0; i < samples.size(); i += 5) {
            history.add(
                {samples.begin() + static_cast<std::ptrdiff_t>(i),
                 samples.begin() + static_cast<std::ptrdiff_t>(std::min(i + 5, samples.size()))});
        }
        return history;
    }

  private:
    std::vector<detection::ScoreSample> samples_;
    double time_s_ = 100.0;
};

RunFixture two_shot_run() {
    RunFixture run;
    run.far_below(30);
    run.shot(0.97);
    run.far_below(40);
    run.shot(0.96);
    run.far_below(30);
    return run;
}

TEST(RunSuggestion, TheReleaseFrameIsTheShotsPeakNotTheReactedFrame) {
    for (const bool shuffled : {false, true}) {
        const RunSuggestion run = suggest_from_run(two_shot_run().history(shuffled));
        ASSERT_EQ(run.outcome, RunSuggestion::Outcome::Scored) << shuffled;
        EXPECT_EQ(run.shot_count, 2U);
        EXPECT_EQ(run.reaction_count, 2U);  // as the control window counts them
        EXPECT_TRUE(run_suggestion_text(run).contains(QStringLiteral("本次反应 2 次")));
        ASSERT_TRUE(run.suggestion);
        const capture::ThresholdSuggestion& s = *run.suggestion;
        // The weaker shot's peak (frame 30 + 10 + 40 + 6), not its reacted 0.86.
        EXPECT_EQ(s.release_index, 86U);
        EXPECT_DOUBLE_EQ(s.release_score, 0.96);
        // The climb three frames before a peak; the far-below bound (0.70) lies lower.
        EXPECT_DOUBLE_EQ(s.best_other_score, 0.8);
        EXPECT_FALSE(run.best_other_is_bound);
        ASSERT_TRUE(s.threshold);
        EXPECT_NEAR(*s.threshold, 0.88, 1e-9);
    }
}

TEST(RunSuggestion, OutcomesWithoutASuggestion) {
    // Nothing ran.
    EXPECT_EQ(suggest_from_run(RunScoreHistory{}).outcome, RunSuggestion::Outcome::NoRun);
    // A run whose meter never reached the threshold.
    RunFixture quiet;
    quiet.far_below(20);
    quiet.shot(0.84, false);
    const RunSuggestion none = suggest_from_run(quiet.history());
    EXPECT_EQ(none.outcome, RunSuggestion::Outcome::NoReaction);
    EXPECT_FALSE(none.suggestion);
    // A reaction whose frame is no longer kept names no release frame.
    RunFixture stale = quiet;
    stale.add_reaction(99.0);
    EXPECT_EQ(suggest_from_run(stale.history()).outcome, RunSuggestion::Outcome::NoReaction);
    // The template looks as much like a frame far from the shot: no threshold.
    RunFixture decoy;
    decoy.far_below(20);
    decoy.shot(0.97);
    decoy.far_below(20);
    decoy.add_score(0.968, false);
    decoy.far_below(20);
    const RunSuggestion inseparable = suggest_from_run(decoy.history());
    ASSERT_EQ(inseparable.outcome, RunSuggestion::Outcome::Scored);
    ASSERT_TRUE(inseparable.suggestion);
    EXPECT_FALSE(inseparable.suggestion->threshold);
    EXPECT_DOUBLE_EQ(inseparable.suggestion->best_other_score, 0.968);
}

TEST(RunSuggestion, AFarBelowBoundIsNamedAsSuch) {
    // A meter that jumps to its picture: every other frame was only proven
    // below 0.70.
    RunFixture jump;
    jump.far_below(20);
    jump.react_now();
    jump.add_score(0.95, false);
    jump.far_below(20);
    const RunSuggestion run = suggest_from_run(jump.history());
    ASSERT_TRUE(run.suggestion && run.suggestion->threshold);
    EXPECT_TRUE(run.best_other_is_bound);
    EXPECT_DOUBLE_EQ(run.suggestion->best_other_score, 0.70);
    EXPECT_EQ(run_suggestion_text(run),
              QStringLiteral("上次运行：出手帧匹配度 0.950；其他帧最高 "
                             "0.700（识别时只算到的上限，实际更低）。\n"
                             "建议阈值 0.82（比出手帧低 0.130，比其他帧高 0.120）"));
}

TEST(RunSuggestion, KeepsTheLastMinuteOnly) {
    RunFixture run;
    run.shot(0.97);  // at 100 s
    RunScoreHistory history = run.history();
    detection::ScoreSample late;
    late.time_s = 100.0 + RunScoreHistory::KEEP_S + 1.0;
    late.score = 0.70;
    late.far_below = true;
    history.add({late});
    ASSERT_EQ(history.frames().size(), 1U);
    EXPECT_TRUE(history.reaction_times().empty());
    history.reset();
    EXPECT_TRUE(history.empty());
}

TEST_F(ThresholdDebugWindowTest, SuggestsFromTheLastRunAndAppliesLikeTyping) {
    ui::TextVariable threshold(QStringLiteral("0.85"));
    RunScoreHistory history;
    QPointer<ThresholdDebugWindow> window;
    open_threshold_debug(window, threshold, nullptr,
                         [&history]() -> const RunScoreHistory& { return history; });
    ASSERT_TRUE(window);
    QPushButton* apply = button(window, QStringLiteral("使用建议阈值"));
    ASSERT_TRUE(apply);

    // Before any run: what to do, nothing to apply.
    EXPECT_EQ(window->suggestion_label_text(),
              QStringLiteral("建议阈值：还没有运行记录。开启识别投一球，停止后这里会给出建议"));
    EXPECT_FALSE(apply->isEnabled());

    // A run with two shots ends: the separation and the suggestion.
    history = two_shot_run().history();
    window->refresh_suggestion();
    EXPECT_EQ(
        window->suggestion_label_text(),
        QStringLiteral(
            "上次运行：出手帧（本次反应 2 次，按其中最弱的一球）匹配度 0.960；其他帧最高 0.800。\n"
            "建议阈值 0.88（比出手帧低 0.080，比其他帧高 0.080）"));
    ASSERT_TRUE(apply->isEnabled());
    std::vector<QString> written;
    QObject::connect(&threshold, &ui::TextVariable::written,
                     [&written](const QString& text) { written.push_back(text); });
    apply->click();
    EXPECT_EQ(written, std::vector<QString>{QStringLiteral("0.88")});
    EXPECT_EQ(window->label_text(), QStringLiteral("🎯 当前阈值: 0.88"));

    // A run without a reaction: how to get one.
    RunFixture quiet;
    quiet.shot(0.84, false);
    history = quiet.history();
    window->refresh_suggestion();
    EXPECT_TRUE(window->suggestion_label_text().contains(QStringLiteral("上次运行没有触发")));
    EXPECT_FALSE(apply->isEnabled());

    // A template as like other frames as the release: said, nothing offered.
    RunFixture decoy;
    decoy.shot(0.97);
    decoy.far_below(20);
    decoy.add_score(0.97, false);
    history = decoy.history();
    window->refresh_suggestion();
    EXPECT_EQ(window->suggestion_label_text(),
              QStringLiteral("上次运行：出手帧匹配度 0.970；其他帧最高 0.970。\n"
                             "其他帧和出手帧一样像，没有能分开它们的阈值："
                             "重新截取模板，框选力度条更有特点的部分"));
    EXPECT_FALSE(apply->isEnabled());
    window->apply_suggestion();
    EXPECT_EQ(threshold.text(), QStringLiteral("0.88"));

    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A run of a dunk template (first) and a free-throw template, each with its
// own threshold: a dunk shot climbs in the dunk's scores while the free throw
// is proven far below, and the other way round. On the frame the dunk reacts
// to, the free throw is never searched.
class TwoTemplateRun {
  public:
    using Known = detection::TemplateProof::Known;
    static detection::TemplateProof proof(float score, Known known) { return {known, score}; }
    void quiet(int frames) {
        for (int i = 0; i < frames; ++i)
            add(proof(0.70F, Known::Under), proof(0.60F, Known::Under), {});
    }
    // `reacting`: 0 the dunk, 1 the free throw.
    void shot(std::size_t reacting, float peak) {
        const float climb[] = {0.5F, 0.6F, 0.7F, 0.8F, 0.86F, 0.93F, peak, 0.9F, 0.7F, 0.5F};
        for (const float score : climb) {
            const bool reacts = score == 0.86F;
            const detection::TemplateProof rising = proof(score, Known::Exact);
            if (reacting == 0) {
                add(rising, reacts ? detection::TemplateProof{} : proof(0.60F, Known::Under),
                    reacts ? std::optional<std::size_t>(0) : std::nullopt);
            } else {
                add(proof(0.70F, Known::Under), rising,
                    reacts ? std::optional<std::size_t>(1) : std::nullopt);
            }
        }
    }
    RunScoreHistory history() const {
        RunScoreHistory history;
        history.add(samples_);
        return history;
    }

  private:
    void add(detection::TemplateProof dunk, detection::TemplateProof free_throw,
             std::optional<std::size_t> reacts) {
        detection::ScoreSample s;
        s.time_s = time_s_;
        s.proofs[0] = dunk;
        s.proofs[1] = free_throw;
        s.score = std::max(dunk.score, free_throw.score);
        if (reacts) {
            detection::ScoreSample mark;
            mark.kind = detection::ScoreSample::Kind::Reaction;
            mark.time_s = time_s_;
            mark.template_index = *reacts;
            samples_.push_back(mark);
        }
        samples_.push_back(s);
        time_s_ += 0.01;
    }
    std::vector<detection::ScoreSample> samples_;
    double time_s_ = 100.0;
};

TEST(RunSuggestion, EachTemplateSeesOnlyWhatWasProvenAboutIt) {
    TwoTemplateRun run;
    run.quiet(20);
    run.shot(0, 0.97F);
    run.quiet(20);
    run.shot(1, 0.95F);
    run.quiet(20);
    const RunScoreHistory history = run.history();
    EXPECT_EQ(history.reacted_templates(), (std::vector<std::size_t>{0, 1}));
    // The free throw was not searched on the dunk's reacted frame.
    EXPECT_EQ(history.for_template(0).frames().size(), history.frames().size());
    EXPECT_EQ(history.for_template(1).frames().size(), history.frames().size() - 1);
    const RunSuggestion dunk = suggest_from_run(history.for_template(0));
    const RunSuggestion free_throw = suggest_from_run(history.for_template(1));
    ASSERT_TRUE(dunk.suggestion && free_throw.suggestion);
    EXPECT_FLOAT_EQ(static_cast<float>(dunk.suggestion->release_score), 0.97F);
    EXPECT_FLOAT_EQ(static_cast<float>(free_throw.suggestion->release_score), 0.95F);
    EXPECT_EQ(dunk.reaction_count, 1U);
    // The free throw's other frames: its own climb, never the dunk's.
    EXPECT_FLOAT_EQ(static_cast<float>(free_throw.suggestion->best_other_score), 0.8F);
}

TEST_F(ThresholdDebugWindowTest, ASetGetsASuggestionPerTemplateThatReacted) {
    ui::TextVariable threshold(QStringLiteral("0.90"));
    TwoTemplateRun run;
    run.quiet(20);
    run.shot(1, 0.95F);
    run.quiet(20);
    const RunScoreHistory history = run.history();
    QPointer<ThresholdDebugWindow> window;
    open_threshold_debug(window, threshold, nullptr,
                         [&history]() -> const RunScoreHistory& { return history; });
    ASSERT_TRUE(window);
    std::vector<std::pair<std::size_t, QString>> applied;
    window->set_templates(
        [] {
            return std::vector<TunedTemplate>{{QStringLiteral("扣篮"), QStringLiteral("0.90")},
                                              {QStringLiteral("罚球"), QStringLiteral("0.85")}};
        },
        [&applied](std::size_t index, const QString& text) { applied.emplace_back(index, text); });
    ASSERT_EQ(window->template_suggestions().size(), 1U);
    EXPECT_EQ(window->template_suggestions()[0].first, 1U);
    const QString text = window->suggestion_label_text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("【罚球，阈值 0.85】上次运行：出手帧匹配度 0.950")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("“扣篮”上次运行没有触发，暂无建议")))
        << text.toStdString();
    QPushButton* apply = button(window, apply_template_suggestion_text(QStringLiteral("罚球")));
    ASSERT_TRUE(apply);
    apply->click();
    ASSERT_EQ(applied.size(), 1U);
    EXPECT_EQ(applied[0].first, 1U);
    EXPECT_EQ(applied[0].second.toStdString(),
              format_threshold(*window->template_suggestions()[0].second.suggestion->threshold));
    EXPECT_EQ(threshold.text(), QStringLiteral("0.90"));  // the steps' text is not touched
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace app
