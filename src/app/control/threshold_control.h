#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "app/control/control_layout.h"
#include "app/control/record_access.h"
#include "app/threshold_debug_window.h"
#include "settings/template_sets.h"
#include "ui/text_variable.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace app {

class ScorePlotWidget;

// The widgets of the threshold row, and nothing else of the control window.
struct ThresholdWidgets {
    QLineEdit* entry = nullptr;
    QLabel* entry_label = nullptr;  // "当前阈值:", with the template's name in a set
    QPushButton* training_preset = nullptr;
    QPushButton* match_preset = nullptr;
    // The first template's "阈值 0.90" (shown in a set); the further ones' are
    // in the set's rows (objectName further_threshold_<i>).
    QPushButton* first_template = nullptr;
    QWidget* further_templates_box = nullptr;
    ScorePlotWidget* score_plot = nullptr;

    static ThresholdWidgets of(const ControlLayout& layout);
};

// Each template of a set has its own threshold: the first keeps `threshold`
// of the settings file (its live text is `first`, which the entry edits), the
// further ones theirs in the preferences file. The row shows them; the entry,
// the presets and the tuning window act on the one chosen in the row.
// Template index 0 is the first. GUI thread only.
class ThresholdControl : public QObject {
    Q_OBJECT
  public:
    struct Hooks {
        // The resolution's set as the preferences hold it (names, thresholds).
        std::function<const settings::TemplateSetPreferences&()> set;
        // Gives further template `index` the valid threshold `text`: kept in
        // the set, published to the run and saved to the preferences.
        std::function<void(std::size_t index, const std::string& text)> store_further;
        // The open tuning window follows the chosen threshold (an empty name
        // outside a set).
        std::function<void(ui::TextVariable& threshold, const QString& template_name)>
            retarget_tuning;
    };

    ThresholdControl(ui::TextVariable& first, ThresholdWidgets widgets, RecordAccess& record,
                     Hooks hooks, QObject* parent);

    // The threshold text the entry, the presets and the tuning window act on.
    ui::TextVariable& chosen();
    std::size_t chosen_index() const { return target_; }
    void choose(std::size_t index);
    // Gives template `index` a valid threshold text; any other text is ignored.
    void set_template_threshold(std::size_t index, const QString& text);

    // The first template's valid threshold (the entry's, else the file's).
    QString first_text() const;
    // A template's threshold; one without its own follows the first's.
    QString text_of(std::size_t index) const;
    QString name_of(std::size_t index) const;
    std::size_t set_size() const;
    std::vector<TunedTemplate> tuned_templates() const;
    // The row's buttons and the entry's label, after the set changed.
    void show_thresholds();

  private:
    // The watcher of the first template's threshold: every write of it.
    void validate_threshold(const QString& text);
    void on_further_written(const QString& text);
    // Gives the plot the threshold when the chosen text holds a valid one.
    void plot_threshold();
    // "训练营" or "实战" stays pressed in while the threshold is its value.
    void show_active_preset();

    ui::TextVariable& first_;
    // The chosen further template's threshold text while target_ > 0; each
    // valid write goes to the preferences file.
    ui::TextVariable further_;
    ThresholdWidgets widgets_;
    RecordAccess& record_;
    Hooks hooks_;
    std::size_t target_ = 0;
    // choose() shows a template's value in the entry: that stores nothing.
    bool showing_ = false;
};

}  // namespace app
