#pragma once

#include <cstddef>

#include "detection/template_set.h"

namespace detection {

// One point of the live score plot, handed from the thread that consumes
// results to the control window. A result gives a score point; an accepted
// match gives a reaction mark of its own (with its latencies from the frame's
// grab: to the back key being sent, and to the reaction's last key-up).
inline constexpr double NO_LATENCY_MS = -1.0;  // the key event in question did not go out

struct ScoreSample {
    enum class Kind { Score, Reaction };

    Kind kind = Kind::Score;
    double time_s = 0.0;  // wall-clock seconds of the frame
    double score = 0.0;   // at most 1; meaningless when far_below is set
    // The matcher only knows that the score lies far below the threshold; the
    // plot draws such a result at the bottom edge of its band.
    bool far_below = false;
    // Reactions only: frame grabbed -> back key sent; NO_LATENCY_MS when no key went out.
    double latency_ms = NO_LATENCY_MS;
    // Reactions only: frame grabbed -> the last key-up of the reaction went out
    // (the held action keys released; the back key's release when none was
    // held); what a player feels as the reaction. NO_LATENCY_MS when no key-up
    // went out.
    double release_latency_ms = NO_LATENCY_MS;
    // The template of the set the score (or, for a reaction, the match) belongs to.
    std::size_t template_index = 0;
    // Scores only: what the frame proved about each template of the set.
    TemplateProofs proofs{};
};

}  // namespace detection
