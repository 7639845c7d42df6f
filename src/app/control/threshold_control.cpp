// Each template of a set has its own threshold: the first keeps `threshold`
// of the settings file, the further ones theirs in the preferences file. The
// row shows them; the threshold entry, the presets and the tuning window act
// on the one chosen in the row.
#include "app/control/threshold_control.h"

#include <cmath>
#include <optional>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/basketball_theme.h"
#include "app/control/std_text.h"
#include "app/score_plot_widget.h"
#include "app/threshold_steps.h"
#include "common/number_text.h"
#include "settings/threshold.h"

namespace app {

using std_text::to_q;
using std_text::to_std;

namespace {

constexpr const char* TRAINING_THRESHOLD = "0.90";
constexpr const char* MATCH_THRESHOLD = "0.85";
// Threshold texts that read as a preset's value ("0.9", "0.900") show it active.
constexpr double PRESET_TOLERANCE = 1e-9;

QPushButton* further_threshold_button(QWidget* box, std::size_t index) {
    return box->findChild<QPushButton*>(QStringLiteral("further_threshold_") +
                                        QString::number(index));
}

QString entry_look(const QString& text) {
    return entry_style(is_valid_threshold(to_std(text)) ? EntryLook::Normal : EntryLook::Error);
}

}  // namespace

ThresholdWidgets ThresholdWidgets::of(const ControlLayout& layout) {
    ThresholdWidgets widgets;
    widgets.entry = layout.threshold_entry;
    widgets.entry_label = layout.threshold_entry_label;
    widgets.training_preset = layout.training_preset_btn;
    widgets.match_preset = layout.match_preset_btn;
    widgets.first_template = layout.first_template_threshold_btn;
    widgets.further_templates_box = layout.further_templates_box;
    widgets.score_plot = layout.score_plot;
    return widgets;
}

ThresholdControl::ThresholdControl(ui::TextVariable& first, ThresholdWidgets widgets,
                                   RecordAccess& record, Hooks hooks, QObject* parent)
    : QObject(parent), first_(first), widgets_(widgets), record_(record), hooks_(std::move(hooks)) {
    widgets_.entry->setText(first_.text());
    widgets_.entry->setStyleSheet(entry_style(EntryLook::Normal));
    plot_threshold();
    show_active_preset();
    // The entry and the presets act on the template chosen in the row.
    connect(widgets_.entry, &QLineEdit::textEdited, this,
            [this](const QString& text) { chosen().set_text(text); });
    connect(&first_, &ui::TextVariable::written, this,
            [this](const QString& text) { validate_threshold(text); });
    connect(&further_, &ui::TextVariable::written, this,
            [this](const QString& text) { on_further_written(text); });
    connect(widgets_.training_preset, &QPushButton::clicked, this,
            [this] { chosen().set_text(QString::fromLatin1(TRAINING_THRESHOLD)); });
    connect(widgets_.match_preset, &QPushButton::clicked, this,
            [this] { chosen().set_text(QString::fromLatin1(MATCH_THRESHOLD)); });
    connect(widgets_.first_template, &QPushButton::clicked, this, [this] { choose(0); });
}

QString ThresholdControl::first_text() const {
    return is_valid_threshold(to_std(first_.text())) ? first_.text()
                                                     : to_q(record_.record().threshold);
}

QString ThresholdControl::text_of(std::size_t index) const {
    const auto& further = hooks_.set().further;
    if (index == 0 || index > further.size() || further[index - 1].threshold.empty()) {
        return first_text();
    }
    return to_q(further[index - 1].threshold);
}

QString ThresholdControl::name_of(std::size_t index) const {
    const settings::TemplateSetPreferences& set = hooks_.set();
    if (index == 0 || index > set.further.size()) return to_q(first_template_name(set));
    return to_q(set.further[index - 1].name);
}

std::size_t ThresholdControl::set_size() const {
    return hooks_.set().further.size() + 1;
}

ui::TextVariable& ThresholdControl::chosen() {
    return target_ == 0 ? first_ : further_;
}

void ThresholdControl::choose(std::size_t index) {
    if (index > hooks_.set().further.size()) index = 0;
    target_ = index;
    if (index > 0) {
        const QString text = text_of(index);
        // Showing a template's value stores nothing, also where it is the
        // first's stand-in for a template without a value of its own.
        showing_ = true;
        if (further_.text() != text) further_.set_text(text);
        showing_ = false;
    }
    const QString text = chosen().text();
    if (widgets_.entry->text() != text) widgets_.entry->setText(text);
    widgets_.entry->setStyleSheet(entry_look(text));
    plot_threshold();
    // In a set the plot shows the chosen template's scores against its line.
    widgets_.score_plot->follow_template(set_size() > 1 ? std::optional<std::size_t>(index)
                                                        : std::nullopt);
    show_active_preset();
    show_thresholds();
    hooks_.retarget_tuning(chosen(), set_size() > 1 ? name_of(index) : QString());
}

void ThresholdControl::validate_threshold(const QString& text) {
    const bool shown = target_ == 0;
    if (shown && widgets_.entry->text() != text) widgets_.entry->setText(text);
    const bool valid = is_valid_threshold(to_std(text));
    // The record is published and saved with the entry's text (a text that
    // is no threshold reaches the run, never the file): workers read the
    // threshold every frame.
    record_.change_record([](settings::SettingsState&) {},
                          valid ? SaveTiming::Soon : SaveTiming::WithTheNextSave);
    if (shown) {
        widgets_.entry->setStyleSheet(entry_look(text));
        plot_threshold();
        show_active_preset();
    }
    // Further templates without a threshold of their own follow this one.
    show_thresholds();
}

void ThresholdControl::on_further_written(const QString& text) {
    if (target_ == 0) return;
    if (widgets_.entry->text() != text) widgets_.entry->setText(text);
    widgets_.entry->setStyleSheet(entry_look(text));
    plot_threshold();
    show_active_preset();
    if (is_valid_threshold(to_std(text)) && !showing_) set_template_threshold(target_, text);
}

void ThresholdControl::set_template_threshold(std::size_t index, const QString& text) {
    if (index == 0) {
        first_.set_text(text);
        return;
    }
    const auto& further = hooks_.set().further;
    if (index > further.size() || !is_valid_threshold(to_std(text))) return;
    if (index == target_ && further_.text() != text) {
        further_.set_text(text);  // comes back here through its watcher
        return;
    }
    if (further[index - 1].threshold == to_std(text)) return;
    hooks_.store_further(index, to_std(text));
    show_thresholds();
}

void ThresholdControl::show_thresholds() {
    const bool in_set = set_size() > 1;
    const auto show = [this](QPushButton* button, std::size_t index) {
        if (!button) return;
        button->setText(QStringLiteral("阈值 ") + text_of(index));
        button->setChecked(target_ == index);
        button->setToolTip(QStringLiteral("点选后，“当前阈值”、训练营/实战和“微调阈值”"
                                          "改的是模板“%1”的阈值")
                               .arg(name_of(index)));
    };
    widgets_.first_template->setVisible(in_set);
    show(widgets_.first_template, 0);
    for (std::size_t i = 1; i < set_size(); ++i) {
        show(further_threshold_button(widgets_.further_templates_box, i - 1), i);
    }
    widgets_.entry_label->setText(in_set ? QStringLiteral("当前阈值（%1）:").arg(name_of(target_))
                                         : QStringLiteral("当前阈值:"));
}

std::vector<TunedTemplate> ThresholdControl::tuned_templates() const {
    std::vector<TunedTemplate> templates;
    for (std::size_t i = 0; i < set_size(); ++i) templates.push_back({name_of(i), text_of(i)});
    return templates;
}

void ThresholdControl::plot_threshold() {
    if (const auto threshold = settings::Threshold::of_text(to_std(chosen().text()))) {
        widgets_.score_plot->set_threshold(threshold->value());
    }
}

void ThresholdControl::show_active_preset() {
    const std::optional<settings::Threshold> threshold =
        settings::Threshold::of_text(to_std(chosen().text()));
    const auto is_preset = [&](const char* preset) {
        return threshold &&
               std::abs(threshold->value() - common::parse_decimal(preset).value_or(-1.0)) <
                   PRESET_TOLERANCE;
    };
    widgets_.training_preset->setChecked(is_preset(TRAINING_THRESHOLD));
    widgets_.match_preset->setChecked(is_preset(MATCH_THRESHOLD));
}

}  // namespace app
