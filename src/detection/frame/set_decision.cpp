#include "detection/frame/set_decision.h"

#include <optional>
#include <stdexcept>
#include <utility>

#include "detection/frame/match_classification.h"
#include "detection/frame/template_matcher.h"

namespace detection {

SetDecision decide_frame_against_set(const cv::Mat& frame, const TemplateSet& set, double threshold,
                                     double band) {
    if (set.empty()) throw std::invalid_argument("empty template set");
    SetDecision best;
    bool best_exact = false;
    // A template takes over the frame's preparation only from the exact
    // matcher's search of this frame just before; a search that went to
    // OpenCV prepared nothing.
    bool prepared = false;
    TemplateProofs proofs{};
    for (std::size_t i = 0; i < set.size(); ++i) {
        const double own_threshold = threshold_of(set[i], threshold);
        const matching::ThresholdDecision decision =
            decide_frame(frame, *set[i].image, own_threshold, band,
                         prepared ? matching::FrameUse::SameAsLastSearch : matching::FrameUse::New);
        prepared = exact_matcher_takes(frame, *set[i].image);
        if (i < proofs.size()) {
            proofs[i] = {
                decision.score_exact ? TemplateProof::Known::Exact : TemplateProof::Known::Under,
                static_cast<float>(decision.outcome.score)};
        }
        if (decision.score_exact && decision.outcome.score >= own_threshold) {
            return {decision, i, proofs};
        }
        // A proof of "far below" says less than any exact score: it only
        // stands in while no template of the set has one.
        const bool better =
            i == 0 || (decision.score_exact &&
                       (!best_exact || decision.outcome.score > best.decision.outcome.score));
        if (better) {
            best = {decision, i, {}};
            best_exact = decision.score_exact;
        }
    }
    best.proofs = proofs;
    return best;
}

MatchResult classify_set_decision(FrameData frame, const SetDecision& decided,
                                  std::shared_ptr<const TemplateSet> set, double threshold,
                                  int thread_id) {
    const NamedTemplate& templ = (*set)[decided.index];
    MatchResult result = classify_decision(std::move(frame), decided.decision, templ.image,
                                           threshold_of(templ, threshold), thread_id);
    result.templates = std::move(set);
    result.template_index = decided.index;
    result.proofs = decided.proofs;
    return result;
}

double best_exact_score(const cv::Mat& frame, const TemplateSet& set) {
    // The template that scored best the last time on this thread goes first:
    // the screen changes little from one status update to the next, and the
    // others then usually need only the proof that they do not beat it. Only
    // the cost depends on it.
    thread_local std::size_t lead = 0;
    if (lead >= set.size()) lead = 0;
    double best = pyramid_template_matching(frame, *set[lead].image).score;
    std::size_t best_index = lead;
    for (std::size_t i = 0; i < set.size(); ++i) {
        if (i == lead) continue;
        const cv::Mat& templ = *set[i].image;
        const std::optional<double> score =
            exact_matcher_takes(frame, templ)
                ? matching::best_score_from(frame, templ, best)
                : std::optional<double>(pyramid_template_matching(frame, templ).score);
        if (score && *score > best) {
            best = *score;
            best_index = i;
        }
    }
    lead = best_index;
    return best;
}

}  // namespace detection
