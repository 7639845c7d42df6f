/*
 * Shows the current threshold in a window that stays on top, steps it up or down and offers values
 * suggested by the last run. Changes go out through the text variable or the per-template
 * callback, and the label follows the variable's written signal rather than the buttons.
 * refresh_suggestion() reads the history anew and picks one of two layouts: a single suggestion
 * with one button, or a section and a button for each listed template that reacted. Closing runs
 * the close callback once and then stops watching the variable.
 */
#include "app/threshold_debug_window.h"

#include <algorithm>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QVBoxLayout>

#include "app/threshold_steps.h"
#include "app/threshold_suggestion_text.h"
#include "common/number_text.h"
#include "ui/text_variable.h"
#include "ui/theme.h"
#include "ui/window_lifetime.h"
#include "ui/window_placement.h"

namespace app {
namespace {

constexpr int WINDOW_WIDTH_PX = 320;
constexpr int SUGGESTION_SIDE_PX = 12;
constexpr int LABEL_POINT_SIZE = 12;
constexpr int BUTTON_POINT_SIZE = 9;
constexpr int OUTER_SPACE_PX = 10;
constexpr int ROW_SPACE_PX = 5;

QPushButton* themed_button(const QString& text, QWidget* parent) {
    return ui::themed_button(text, BUTTON_POINT_SIZE, parent);
}

}  // namespace

// Keeps the address of threshold_var, so the variable must outlive the window or be exchanged
// through retarget() first. An empty history source is accepted and read as no run.
ThresholdDebugWindow::ThresholdDebugWindow(ui::TextVariable& threshold_var,
                                           std::function<void()> on_close_callback, QWidget* parent,
                                           HistorySource history)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint),
      threshold_var_(&threshold_var),
      on_close_callback_(std::move(on_close_callback)),
      history_(std::move(history)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("🏀 阈值调试"));
    setStyleSheet(QStringLiteral("background: %1;").arg(QString::fromLatin1(ui::THEME_BACKGROUND)));
    setFont(ui::theme_font(BUTTON_POINT_SIZE));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, OUTER_SPACE_PX, 0, OUTER_SPACE_PX);
    layout->setSpacing(OUTER_SPACE_PX);

    // Shows the raw text at first, number or not; later updates go through
    // update_threshold_display(), which parses and formats it.
    threshold_label_ = new QLabel(QStringLiteral("当前阈值: ") + threshold_var_->text(), this);
    threshold_label_->setFont(ui::theme_font(LABEL_POINT_SIZE, ui::FontWeight::Bold));
    threshold_label_->setStyleSheet(
        QStringLiteral("color: %1; background: %2;")
            .arg(QString::fromLatin1(ui::THEME_ORANGE), QString::fromLatin1(ui::THEME_BACKGROUND)));
    layout->addWidget(threshold_label_, 0, Qt::AlignHCenter);

    auto* row = new QHBoxLayout;
    row->setSpacing(2 * ROW_SPACE_PX);
    auto* later = themed_button(QStringLiteral("略晚"), this);
    auto* earlier = themed_button(QStringLiteral("略早"), this);
    row->addWidget(later);
    row->addWidget(earlier);
    layout->addLayout(row);
    layout->setAlignment(row, Qt::AlignHCenter);

    // The buttons name the shot the player saw, not the direction of the value.
    later->setToolTip(QStringLiteral("出手偏晚时点：阈值降低 0.01，下次更早松键"));
    earlier->setToolTip(QStringLiteral("出手偏早时点：阈值升高 0.01，下次更晚松键"));

    // The last run's suggestion under the steps, applied like a typed value.
    suggestion_label_ = new QLabel(this);
    suggestion_label_->setObjectName(QStringLiteral("run_suggestion_label"));
    suggestion_label_->setWordWrap(true);
    suggestion_label_->setStyleSheet(
        QStringLiteral("color: %1;").arg(QString::fromLatin1(ui::THEME_TEXT)));
    suggestion_label_->setContentsMargins(SUGGESTION_SIDE_PX, 0, SUGGESTION_SIDE_PX, 0);
    layout->addWidget(suggestion_label_);
    apply_suggestion_btn_ = themed_button(QStringLiteral("使用建议阈值"), this);
    apply_suggestion_btn_->setToolTip(
        QStringLiteral("把阈值设为上面的建议值，和在主窗口输入一样保存"));
    layout->addWidget(apply_suggestion_btn_, 0, Qt::AlignHCenter);
    // With a set: one button per template that has a suggestion.
    template_buttons_ = new QWidget(this);
    template_buttons_->setObjectName(QStringLiteral("template_suggestion_buttons"));
    auto* buttons = new QVBoxLayout(template_buttons_);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(ROW_SPACE_PX);
    template_buttons_->hide();
    layout->addWidget(template_buttons_, 0, Qt::AlignHCenter);

    auto* close_button = themed_button(QStringLiteral("关闭"), this);
    layout->addWidget(close_button, 0, Qt::AlignHCenter);

    connect(later, &QPushButton::clicked, this, [this] { adjust_threshold(-THRESHOLD_STEP); });
    connect(earlier, &QPushButton::clicked, this, [this] { adjust_threshold(THRESHOLD_STEP); });
    connect(apply_suggestion_btn_, &QPushButton::clicked, this, [this] { apply_suggestion(); });
    connect(close_button, &QPushButton::clicked, this, [this] { close(); });
    watch_threshold();

    setFixedWidth(WINDOW_WIDTH_PX);
    // Needs the labels, buttons and layout built above, and sets the height, so it runs before the
    // window is placed.
    refresh_suggestion();
    // Beside the control window, never over its buttons; the screen's
    // top-left corner when there is no control window to keep clear of.
    if (ui::anchor_window() != nullptr) {
        ui::place_beside_anchor(*this);
    } else {
        const QScreen* screen = QGuiApplication::primaryScreen();
        move(screen ? screen->geometry().topLeft() : QPoint(0, 0));
    }
    show();
}

void ThresholdDebugWindow::watch_threshold() {
    // Dropping the old connection keeps one watcher at a time. Without this, the label would still
    // react to writes of the former variable after retarget().
    disconnect(watcher_);
    watcher_ = connect(threshold_var_, &ui::TextVariable::written, this,
                       [this] { update_threshold_display(); });
}

void ThresholdDebugWindow::set_templates(TemplatesSource templates, ApplyToTemplate apply) {
    // Both callbacks are stored before the refresh, which calls templates_ at once and creates the
    // buttons that later use apply_to_template_.
    templates_ = std::move(templates);
    apply_to_template_ = std::move(apply);
    refresh_suggestion();
}

void ThresholdDebugWindow::retarget(ui::TextVariable& threshold_var, const QString& template_name) {
    threshold_var_ = &threshold_var;
    template_name_ = template_name;
    // A closed window can live on until its deferred deletion; the watcher is not started again in
    // that time.
    if (!closed_) watch_threshold();
    update_threshold_display();
}

void ThresholdDebugWindow::adjust_threshold(double delta) {
    // Text that cannot be stepped yields no value and stays as typed. The label is not touched
    // here, since the written signal updates it.
    if (const auto text = step_threshold(threshold_var_->text().toStdString(), delta)) {
        threshold_var_->set_text(QString::fromStdString(*text));
    }
}

void ThresholdDebugWindow::update_threshold_display() {
    const auto value = common::parse_decimal(threshold_var_->text().toStdString());
    // While the text is not a number, as in the middle of typing, the label keeps what it last
    // showed.
    if (!value) {
        return;
    }
    const QString target =
        template_name_.isEmpty() ? QString() : QStringLiteral("（%1）").arg(template_name_);
    threshold_label_->setText(QStringLiteral("🎯 当前阈值") + target + QStringLiteral(": ") +
                              QString::fromStdString(format_threshold(*value)));
}

void ThresholdDebugWindow::refresh_suggestion() {
    // One shared empty history stands in when there is no source, so the steps below need no null
    // case.
    static const RunScoreHistory no_run;
    const RunScoreHistory& history = history_ ? history_() : no_run;
    const std::vector<TunedTemplate> templates =
        templates_ ? templates_() : std::vector<TunedTemplate>{};
    template_suggestions_.clear();
    suggestion_ = suggest_from_run(history);
    // Sections need both a set of at least two templates and a recorded reaction. A set in a run
    // where nothing reacted gets the run-wide text instead, which has wordings for no run and no
    // reaction.
    if (templates.size() > 1 && !history.reacted_templates().empty()) {
        show_template_suggestions(history, templates);
    } else {
        template_buttons_->hide();
        apply_suggestion_btn_->show();
        suggestion_label_->setText(run_suggestion_text(suggestion_));
    }
    // A suggestion can come without a threshold, so both are tested: the text is still shown then,
    // but the button is disabled.
    apply_suggestion_btn_->setEnabled(suggestion_.suggestion &&
                                      suggestion_.suggestion->threshold.has_value());
    // As tall as the wrapped text needs at the window's width.
    resize(WINDOW_WIDTH_PX, layout()->hasHeightForWidth()
                                ? layout()->heightForWidth(WINDOW_WIDTH_PX)
                                : sizeHint().height());
    // Grown over the detection region, it would be in every frame: beside
    // the control window again, where there is room.
    if (isVisible() && ui::anchor_window() != nullptr &&
        ui::covers_keep_clear_region(frameGeometry())) {
        ui::place_beside_anchor(*this);
    }
}

void ThresholdDebugWindow::apply_suggestion() {
    // The same two conditions that enable the button also guard the dereferences below.
    if (!suggestion_.suggestion || !suggestion_.suggestion->threshold) return;
    threshold_var_->set_text(
        QString::fromStdString(format_threshold(*suggestion_.suggestion->threshold)));
}

void ThresholdDebugWindow::show_template_suggestions(const RunScoreHistory& history,
                                                     const std::vector<TunedTemplate>& templates) {
    // Old buttons are hidden and unparented at once, so they leave the layout and the next search
    // does not find them. Deletion is deferred in case the refresh was set off by a press on one
    // of them: deleting a button inside its own clicked signal would leave Qt working on a dead
    // object. The layout is a child too but not a widget, so the search passes over it.
    for (QWidget* old :
         template_buttons_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    QStringList sections;
    bool narrow = false;
    for (const std::size_t index : history.reacted_templates()) {
        // Indexes come from the recorded run, the list from the present set, so an index may lie
        // past the end: with two templates now, a reaction recorded for index 2 is skipped.
        if (index >= templates.size()) continue;
        RunSuggestion own = suggest_from_run(history.for_template(index));
        narrow = narrow || own.narrow_band;
        // Stored before the flag is cleared, so the kept copy retains it and just the text below
        // leaves the note out.
        template_suggestions_.emplace_back(index, own);
        own.narrow_band = false;  // said once, under every template
        const TunedTemplate& templ = templates[index];
        sections << QStringLiteral("【%1，阈值 %2】").arg(templ.name, templ.threshold) +
                        run_suggestion_text(own);
        auto* apply = themed_button(apply_template_suggestion_text(templ.name), template_buttons_);
        apply->setObjectName(QStringLiteral("apply_template_suggestion_") + QString::number(index));
        apply->setEnabled(own.suggestion && own.suggestion->threshold.has_value());
        // Captures the index rather than the value, so a press looks up what the latest refresh
        // stored.
        connect(apply, &QPushButton::clicked, this,
                [this, index] { apply_template_suggestion(index); });
        template_buttons_->layout()->addWidget(apply);
    }
    // Templates that did not react have no release frame in the run.
    QStringList silent;
    // With three templates of which 0 and 2 reacted, only the name of 1 is collected for the line
    // about templates without a suggestion.
    for (std::size_t i = 0; i < templates.size(); ++i) {
        const bool reacted = std::any_of(template_suggestions_.begin(), template_suggestions_.end(),
                                         [i](const auto& entry) { return entry.first == i; });
        if (!reacted) silent << QStringLiteral("“%1”").arg(templates[i].name);
    }
    if (!silent.isEmpty()) {
        sections << silent.join(QStringLiteral("、")) +
                        QStringLiteral("上次运行没有触发，暂无建议");
    }
    if (narrow) sections << QString::fromUtf8(NARROW_BAND_NOTE);
    suggestion_label_->setText(sections.join(QStringLiteral("\n\n")));
    apply_suggestion_btn_->hide();
    template_buttons_->show();
}

// Searches by template index because positions differ once a template is silent: entries for
// templates 0 and 2 lie at positions 0 and 1. The value goes to the callback with its index, not
// to threshold_var_, which holds the one threshold shown in the label.
void ThresholdDebugWindow::apply_template_suggestion(std::size_t index) {
    for (const auto& [template_index, run] : template_suggestions_) {
        if (template_index != index || !run.suggestion || !run.suggestion->threshold) continue;
        if (apply_to_template_) {
            apply_to_template_(
                index, QString::fromStdString(format_threshold(*run.suggestion->threshold)));
        }
    }
}

QString ThresholdDebugWindow::suggestion_label_text() const {
    return suggestion_label_->text();
}

QString ThresholdDebugWindow::label_text() const {
    return threshold_label_->text();
}

void ThresholdDebugWindow::on_close() {
    if (closed_) {
        return;
    }
    // Set before the callback runs, so that closing again from inside it ends at the check above
    // instead of calling it a second time.
    closed_ = true;
    if (on_close_callback_) {
        on_close_callback_();
    }
    disconnect(watcher_);
}

void ThresholdDebugWindow::closeEvent(QCloseEvent* event) {
    on_close();
    event->accept();  // WA_DeleteOnClose destroys the window
}

// Keeps at most one open window per pointer. The close callback holds the pointer by reference, so
// the caller's QPointer must outlive the window. Resetting it on close matters because a QPointer
// clears itself only on destruction, which comes later: a call in between would raise the closed
// window instead of building a new one.
void open_threshold_debug(QPointer<ThresholdDebugWindow>& window, ui::TextVariable& threshold_var,
                          QWidget* parent, ThresholdDebugWindow::HistorySource history) {
    // A window already open is just brought to the front; the variable and history passed this
    // time are ignored, and retarget() is the way to change the variable.
    if (window) {
        window->raise();
        window->activateWindow();
        window->setFocus(Qt::ActiveWindowFocusReason);
        return;
    }
    // Not owned by the control window, so that it stays up while that is
    // minimized; it goes when the control window goes.
    window = new ThresholdDebugWindow(
        threshold_var, [&window] { window = nullptr; }, nullptr, std::move(history));
    ui::delete_with(parent, window);
}

QString apply_template_suggestion_text(const QString& name) {
    return QStringLiteral("“%1”使用建议阈值").arg(name);
}

QString run_suggestion_text(const RunSuggestion& run) {
    switch (run.outcome) {
        case RunSuggestion::Outcome::NoRun:
            return QStringLiteral("建议阈值：还没有运行记录。开启识别投一球，停止后这里会给出建议");
        case RunSuggestion::Outcome::NoReaction:
            return QStringLiteral(
                "建议阈值：上次运行没有触发，找不到出手帧。先点“略晚”降低阈值再投一球；"
                "一直不触发就重新截取模板");
        case RunSuggestion::Outcome::Scored:
            break;
    }
    SuggestionWording wording;
    if (run.reaction_count > 1) {
        // The main window's count; the suggestion takes the weakest shot.
        wording.release_note =
            QStringLiteral("（本次反应 %1 次，按其中最弱的一球）").arg(run.reaction_count);
    }
    if (run.best_other_is_bound) {
        wording.other_note = QStringLiteral("（识别时只算到的上限，实际更低）");
    }
    wording.no_separation_advice = QStringLiteral("重新截取模板，框选力度条更有特点的部分");
    // Only Scored gets this far, and it must come with a suggestion, since the dereference is
    // unchecked.
    QString text = QStringLiteral("上次运行：") + suggestion_text(*run.suggestion, wording);
    // Added here for a single suggestion. show_template_suggestions() clears the flag beforehand
    // and appends the note itself, so several sections do not repeat it.
    if (run.narrow_band) text += QLatin1Char('\n') + QString::fromUtf8(NARROW_BAND_NOTE);
    return text;
}

}  // namespace app
