// Each template of a set has its own threshold: the first keeps `threshold`
// of the settings file, the further ones theirs in the preferences file. The
// row shows them; the threshold entry, the presets and the tuning window act
// on the one chosen in the row.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

#include "app/basketball_theme.h"
#include "app/control/std_text.h"
#include "app/score_plot_widget.h"
#include "app/screen_matcher_gui.h"
#include "app/threshold_debug_window.h"
#include "app/threshold_steps.h"
#include "settings/template_sets.h"

namespace app {

using std_text::to_q;
using std_text::to_std;

namespace {

QPushButton* further_threshold_button(QWidget* box, std::size_t index) {
    return box->findChild<QPushButton*>(QStringLiteral("further_threshold_") +
                                        QString::number(index));
}

}  // namespace

QString ScreenMatcherGUI::first_threshold_text() const {
    return is_valid_threshold(to_std(state_.threshold.text())) ? state_.threshold.text()
                                                               : to_q(state_.record.threshold);
}

QString ScreenMatcherGUI::template_threshold_text(std::size_t index) const {
    const auto& further = state_.template_set.preferences.further;
    if (index == 0 || index > further.size() || further[index - 1].threshold.empty()) {
        return first_threshold_text();
    }
    return to_q(further[index - 1].threshold);
}

QString ScreenMatcherGUI::template_name(std::size_t index) const {
    const settings::TemplateSetPreferences& preferences = state_.template_set.preferences;
    if (index == 0 || index > preferences.further.size()) {
        return to_q(first_template_name(preferences));
    }
    return to_q(preferences.further[index - 1].name);
}

ui::TextVariable& ScreenMatcherGUI::chosen_threshold() {
    return state_.threshold_target == 0 ? state_.threshold : state_.further_threshold;
}

void ScreenMatcherGUI::choose_threshold_target(std::size_t index) {
    if (index > state_.template_set.preferences.further.size()) index = 0;
    state_.threshold_target = index;
    if (index > 0) {
        const QString text = template_threshold_text(index);
        // Showing a template's value stores nothing, also where it is the
        // first's stand-in for a template without a value of its own.
        showing_template_threshold_ = true;
        if (state_.further_threshold.text() != text) state_.further_threshold.set_text(text);
        showing_template_threshold_ = false;
    }
    const QString text = chosen_threshold().text();
    if (widgets_.threshold_entry->text() != text) widgets_.threshold_entry->setText(text);
    widgets_.threshold_entry->setStyleSheet(
        entry_style(is_valid_threshold(to_std(text)) ? EntryLook::Normal : EntryLook::Error));
    plot_threshold();
    // In a set the plot shows the chosen template's scores against its line.
    widgets_.score_plot->follow_template(set_size() > 1 ? std::optional<std::size_t>(index)
                                                        : std::nullopt);
    show_active_preset();
    show_template_thresholds();
    if (threshold_debug_window_) {
        threshold_debug_window_->retarget(chosen_threshold(),
                                          set_size() > 1 ? template_name(index) : QString());
    }
}

std::size_t ScreenMatcherGUI::set_size() const {
    return state_.template_set.preferences.further.size() + 1;
}

void ScreenMatcherGUI::on_further_threshold_written(const QString& text) {
    if (state_.threshold_target == 0) return;
    if (widgets_.threshold_entry->text() != text) widgets_.threshold_entry->setText(text);
    const bool valid = is_valid_threshold(to_std(text));
    widgets_.threshold_entry->setStyleSheet(
        entry_style(valid ? EntryLook::Normal : EntryLook::Error));
    plot_threshold();
    show_active_preset();
    if (valid && !showing_template_threshold_) {
        set_template_threshold(state_.threshold_target, text);
    }
}

void ScreenMatcherGUI::set_template_threshold(std::size_t index, const QString& text) {
    if (index == 0) {
        state_.threshold.set_text(text);
        return;
    }
    auto& preferences = state_.template_set.preferences;
    if (index > preferences.further.size() || !is_valid_threshold(to_std(text))) return;
    if (index == state_.threshold_target && state_.further_threshold.text() != text) {
        state_.further_threshold.set_text(text);  // comes back here through its watcher
        return;
    }
    if (preferences.further[index - 1].threshold == to_std(text)) return;
    // The run takes the value at once; a file that cannot be written costs only
    // its keeping (said in the status), as for the first template's.
    preferences.further[index - 1].threshold = to_std(text);
    state_.template_set.further[index - 1].entry.threshold = to_std(text);
    publish_template_set();
    show_template_thresholds();
    try {
        settings::save_template_set_preferences(preferences_file(),
                                                state_.record.selected_resolution, preferences);
    } catch (const std::exception& e) {
        set_status(QStringLiteral("保存模板“%1”的阈值失败: ").arg(template_name(index)) +
                   to_q(e.what()));
    }
}

void ScreenMatcherGUI::show_template_thresholds() {
    const bool in_set = set_size() > 1;
    const auto show = [this](QPushButton* button, std::size_t index) {
        if (!button) return;
        button->setText(QStringLiteral("阈值 ") + template_threshold_text(index));
        button->setChecked(state_.threshold_target == index);
        button->setToolTip(QStringLiteral("点选后，“当前阈值”、训练营/实战和“微调阈值”"
                                          "改的是模板“%1”的阈值")
                               .arg(template_name(index)));
    };
    widgets_.first_template_threshold_btn->setVisible(in_set);
    show(widgets_.first_template_threshold_btn, 0);
    for (std::size_t i = 1; i < set_size(); ++i) {
        show(further_threshold_button(widgets_.further_templates_box, i - 1), i);
    }
    widgets_.threshold_entry_label->setText(
        in_set ? QStringLiteral("当前阈值（%1）:").arg(template_name(state_.threshold_target))
               : QStringLiteral("当前阈值:"));
}

std::vector<TunedTemplate> ScreenMatcherGUI::tuned_templates() const {
    std::vector<TunedTemplate> templates;
    for (std::size_t i = 0; i < set_size(); ++i) {
        templates.push_back({template_name(i), template_threshold_text(i)});
    }
    return templates;
}

}  // namespace app
