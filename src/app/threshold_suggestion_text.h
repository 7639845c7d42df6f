#pragma once

#include <QString>

#include "capture/threshold_suggestion.h"

namespace app {

// How one window names the frames of a suggestion; the sentence around them
// is the same in every window.
struct SuggestionWording {
    QString release_note;  // after "出手帧", e.g. "（第 12 帧）"; may be empty
    QString other_note;    // after the best other score, e.g. "（第 3 帧）"; may be empty
    QString no_separation_advice;  // what to do when no threshold separates them
};

// "出手帧（第 12 帧）匹配度 0.998；其他帧最高 0.870（第 3 帧）。
//  建议阈值 0.93（比出手帧低 0.068，比其他帧高 0.060）"
QString suggestion_text(const capture::ThresholdSuggestion& suggestion,
                        const SuggestionWording& wording);

}  // namespace app
