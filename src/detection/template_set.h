#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace detection {

// One template of a resolution's set with the name the player gave it
// ("扣篮", "罚球", ...). The image is shared and never changed once published.
struct NamedTemplate {
    std::string name;
    std::shared_ptr<const cv::Mat> image;
    // The template's own threshold; empty for the first template (and a
    // template that has none of its own), which reacts at the run's threshold.
    std::optional<double> threshold;
};

// The threshold `templ` reacts at in a run whose threshold is `run_threshold`.
inline double threshold_of(const NamedTemplate& templ, double run_threshold) {
    return templ.threshold.value_or(run_threshold);
}

// Every template a run decides each frame against, in the player's order: the
// first is the one `template_path` names, the others are the further templates
// of the same resolution. Never empty when published.
using TemplateSet = std::vector<NamedTemplate>;

// What one frame's decision proved about one template of its set.
struct TemplateProof {
    enum class Known : std::uint8_t {
        NotSearched,  // an earlier template of the set reacted to the frame
        Exact,        // `score` is the template's exact best score
        Under,        // every window scores below `score`
    };
    Known known = Known::NotSearched;
    float score = 0.0F;
    bool operator==(const TemplateProof&) const = default;
};

// The proofs of a frame for the first templates of its set, in set order (the
// preferences allow no more templates than this).
inline constexpr std::size_t MAX_PROVEN_TEMPLATES = 8;
using TemplateProofs = std::array<TemplateProof, MAX_PROVEN_TEMPLATES>;

// A proof as a score to show or weigh: the exact score, or the bound of a
// template proven below it (`exact` false); nothing for a template that was
// not searched.
struct ProvenScore {
    double score = 0.0;
    bool exact = true;
};
inline std::optional<ProvenScore> proven_score(const TemplateProof& proof) {
    if (proof.known == TemplateProof::Known::NotSearched) return std::nullopt;
    return ProvenScore{proof.score, proof.known == TemplateProof::Known::Exact};
}

// The banner of a reaction: the set's first (or only) template is the dunk
// meter the banner was made for; a further template says its own name.
inline std::string banner_text(const TemplateSet* set, std::size_t index) {
    if (set == nullptr || index == 0 || index >= set->size()) return "🏀 扣篮! 🏀";
    return "🏀 " + (*set)[index].name + "! 🏀";
}

}  // namespace detection
