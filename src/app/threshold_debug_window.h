#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "app/run_score_history.h"

class QLabel;
class QPushButton;

namespace ui {
class TextVariable;
}

namespace app {

// A template of the run's set as the tuning window names it.
struct TunedTemplate {
    QString name;
    QString threshold;  // its threshold text
};

// A small always-on-top window that nudges a threshold text in 0.01 steps and
// suggests a threshold from the last run's scores. It edits the application's
// threshold text itself (the one of the template chosen in the control
// window), so every step and an applied suggestion go through the same
// watchers as typing in the control window. With a set of templates it
// suggests for each template that reacted in the last run. GUI thread only.
class ThresholdDebugWindow : public QWidget {
    Q_OBJECT
  public:
    // The last run's scores; may be empty (no suggestion then).
    using HistorySource = std::function<const RunScoreHistory&()>;

    // Builds and shows the window at once. A parent owns the window (it goes
    // with the control window) without placing it.
    explicit ThresholdDebugWindow(ui::TextVariable& threshold_var,
                                  std::function<void()> on_close_callback = {},
                                  QWidget* parent = nullptr, HistorySource history = {});

    // The set's templates in order (one or none: a single template) and how a
    // suggestion reaches a template's threshold.
    using TemplatesSource = std::function<std::vector<TunedTemplate>()>;
    using ApplyToTemplate = std::function<void(std::size_t index, const QString& text)>;
    void set_templates(TemplatesSource templates, ApplyToTemplate apply);
    // The steps act on `threshold_var` from now on, the threshold of the
    // template named `template_name` (empty: a single template).
    void retarget(ui::TextVariable& threshold_var, const QString& template_name);

    void adjust_threshold(double delta);
    void update_threshold_display();
    // Reads the last run again (when one has ended) and shows its suggestion.
    void refresh_suggestion();
    void apply_suggestion();
    void on_close();

    QString label_text() const;
    QString suggestion_label_text() const;
    const RunSuggestion& suggestion() const { return suggestion_; }
    // With a set: the suggestion of each template that reacted, by set index.
    const std::vector<std::pair<std::size_t, RunSuggestion>>& template_suggestions() const {
        return template_suggestions_;
    }
    // Gives template `index` its suggested threshold.
    void apply_template_suggestion(std::size_t index);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void watch_threshold();
    void show_template_suggestions(const RunScoreHistory& history,
                                   const std::vector<TunedTemplate>& templates);

    ui::TextVariable* threshold_var_;
    QString template_name_;
    TemplatesSource templates_;
    ApplyToTemplate apply_to_template_;
    std::vector<std::pair<std::size_t, RunSuggestion>> template_suggestions_;
    QWidget* template_buttons_ = nullptr;
    std::function<void()> on_close_callback_;
    HistorySource history_;
    RunSuggestion suggestion_;
    QLabel* threshold_label_ = nullptr;
    QLabel* suggestion_label_ = nullptr;
    QPushButton* apply_suggestion_btn_ = nullptr;
    QMetaObject::Connection watcher_;
    bool closed_ = false;
};

// Keeps at most one tuning window: raises and focuses the open one, or opens a
// new one that clears `window` again when it closes.
void open_threshold_debug(QPointer<ThresholdDebugWindow>& window, ui::TextVariable& threshold_var,
                          QWidget* parent, ThresholdDebugWindow::HistorySource history = {});

// The apply button of template `name`'s suggestion in a set.
QString apply_template_suggestion_text(const QString& name);

// What the window says about the last run: the suggestion in the capture
// window's words, or what to do to get one.
QString run_suggestion_text(const RunSuggestion& suggestion);

// Added to a suggestion from a run that knew only the scores near the
// threshold for a while (this window was closed).
inline constexpr const char* NARROW_BAND_NOTE =
    "上次运行时本窗口没有打开，只记录了阈值附近的匹配度，其他帧按上限估算。"
    "开着本窗口再投几球，可得到完整的建议";

}  // namespace app
