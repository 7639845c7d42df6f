/*
 * Builds the Chinese sentence for a suggestion in up to three parts: the release score, the best
 * other score and the advice or threshold.
 */
#include "app/threshold_suggestion_text.h"

#include "app/threshold_steps.h"

namespace app {

QString suggestion_text(const capture::ThresholdSuggestion& s, const SuggestionWording& wording) {
    QString text = QStringLiteral("出手帧%1匹配度 %2")
                       .arg(wording.release_note)
                       .arg(s.release_score, 0, 'f', 3);
    // No index means that every frame belongs to the release moment, so there is no other score to
    // quote.
    if (s.best_other_index) {
        text += QStringLiteral("；其他帧最高 %1%2")
                    .arg(s.best_other_score, 0, 'f', 3)
                    .arg(wording.other_note);
    }
    // This return comes before the margins are used, since they are filled in together with the
    // threshold.
    if (!s.threshold) {
        return text + QStringLiteral("。\n其他帧和出手帧一样像，没有能分开它们的阈值：") +
               wording.no_separation_advice;
    }
    return text + QStringLiteral("。\n建议阈值 %1（比出手帧低 %2，比其他帧高 %3）")
                      .arg(QString::fromStdString(format_threshold(*s.threshold)))
                      .arg(s.margin_to_release, 0, 'f', 3)
                      .arg(s.margin_to_others, 0, 'f', 3);
}

}  // namespace app
