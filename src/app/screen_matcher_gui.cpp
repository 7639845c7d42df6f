/*
 * Builds the control window's features, ties them to one another and to the detection components,
 * and takes them down in order. The constructor sets up default state, then widgets and features,
 * and restores the stored settings last, when everything the restore may touch exists. Features
 * reach each other through hooks, lambdas that look up a member when called, so one can refer to
 * another that is built after it. Setting changes made through change_record() are published
 * before any save. on_closing() ends the work and saves; the destructor deletes the readers of the
 * detection components before those components go.
 */
#include "app/screen_matcher_gui.h"

#include <cmath>
#include <optional>

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimer>

#include "app/basketball_theme.h"
#include "app/control/control_window.h"
#include "app/control/std_text.h"
#include "app/detection_components.h"
#include "app/elevation_watch.h"
#include "app/performance_window.h"
#include "app/run_start_checks.h"
#include "app/score_plot_widget.h"
#include "app/template_capture.h"
#include "app/threshold_debug_window.h"
#include "app/threshold_steps.h"
#include "common/console.h"
#include "common/number_text.h"
#include "detection/template_set.h"
#include "imaging/game_resolution.h"
#include "imaging/template_paths.h"
#include "keys/qt/key_selector.h"
#include "region/qt/region_tools.h"
#include "settings/settings_file.h"
#include "settings/threshold.h"
#include "ui/screen_fit.h"
#include "ui/window_placement.h"

namespace app {
namespace {

using std_text::to_q;
using std_text::to_std;

constexpr int SAVE_DELAY_MS = 1000;

}  // namespace

// The window is this object's parent and deletes it. The services are moved into the member, so
// the code below uses services_, not the emptied parameter.
ScreenMatcherGUI::ScreenMatcherGUI(ControlWindow* root, GuiServices services)
    : QObject(root), root_(root), services_(std::move(services)) {
    // Needed before create_widgets(), where bind_widgets() passes the tools to the region
    // controller.
    region_tools_ =
        new region::RegionTools(root_, services_.dialogs, services_.open_screen_grabber, [this] {
            // The list is built anew on each call, so a monitor added or removed since the last
            // one is taken into account.
            std::vector<region::DesktopRect> monitors;
            for (const platform::Monitor& m : services_.enumerate_monitors()) {
                monitors.push_back({m.x, m.y, m.width, m.height});
            }
            return monitors;
        });
    set_window_icon();
    ui::set_anchor_window(root_);  // later windows open beside this one
    set_window_title();
    // Set before create_widgets(): the template and start controls are given preferences_file(),
    // which is derived from this name.
    last_config_file_ = QString::fromLatin1(settings::LAST_CONFIG_FILE);
    init_variables();
    create_widgets();
    root_->set_close_request_handler([this] { on_closing(); });
    // No member keeps the watch; as a child of this object it is deleted with it.
    new ElevationWatch(
        services_.foreground_access, [this] { return is_running(); },
        [this](const QString& warning) { detection_->view.set_status_warning(warning); }, this);
    // The still-picture warning of a run counts only while the game is in front.
    const auto publish_in_front = [this](Qt::ApplicationState app_state) {
        detection_->state.program_in_front.store(app_state == Qt::ApplicationActive);
    };
    // Called once by hand, because the signal below reports changes only and the flag needs a
    // starting value.
    publish_in_front(QGuiApplication::applicationState());
    connect(qApp, &QGuiApplication::applicationStateChanged, this, publish_in_front);
    load_last_config();
}

// The members, detection_ among them, are destroyed before the QObject base deletes the children.
// A child left to that point would outlive the detection components, so their two readers are
// deleted here. Deleting a null pointer does nothing, so a performance window that is not open
// needs no check.
ScreenMatcherGUI::~ScreenMatcherGUI() {
    // It reads the engine's figures, which go with the detection components.
    delete performance_window_.data();
    // Its grabbing thread reads the detection state: it goes first.
    delete template_capture_;
    // The capture_hotkey hook of the template control tests this pointer, so it must not dangle.
    template_capture_ = nullptr;
}

void ScreenMatcherGUI::init_variables() {
    settings::SettingsState defaults;
    defaults.thread_count = settings::default_thread_count(QThread::idealThreadCount());
    state_.record = defaults;
    // The threshold and the region are also held as texts of their own. They start from the same
    // defaults as the record, so that both agree before the controls are built on them.
    state_.threshold.set_text(to_q(defaults.threshold));
    for (std::size_t i = 0; i < state_.region.size(); ++i) {
        state_.region[i].set_text(to_q(settings::region_text(defaults.region, i)));
    }
}

void ScreenMatcherGUI::setup_basketball_theme() {
    app::setup_basketball_theme(root_);
}

// The order matters: the detection components take the widgets, the features take the detection
// components, and the start control takes the template control and needs the capture. Publishing
// comes last, when the record and the template set both have their owners.
void ScreenMatcherGUI::create_widgets() {
    setup_basketball_theme();
    widgets_ = create_control_layout(root_);
    // Inside the work area of small screens too (1366x768 with a taskbar).
    screen_fit_ = new ui::ScreenFit(*root_, *widgets_.scroll, *widgets_.content);
    screen_fit_->fit();
    update_cpu_info();
    // The match banner comes with the detection components, hidden.
    detection_ = std::make_unique<DetectionComponents>(widgets_, services_, *this, root_);
    // Exact scores near the threshold only, until the tuning window asks for
    // the near misses.
    detection_->state.score_detail = detection::DetectionState::ScoreDetail::NearThreshold;
    // Samples and clock must share one time scale, since the plot places the samples by their
    // distance from this clock's time.
    widgets_.score_plot->set_sources([this] { return detection_->view.take_score_samples(); },
                                     [this] { return detection_->clock.now_s(); },
                                     [this] { return is_running(); });
    // The run's figures once more on the console, as the window shows them.
    widgets_.score_plot->set_run_end_handler([this] {
        const ControlLayout& w = widgets_;
        // The texts come from the labels, which the plot has refreshed before it calls this
        // handler. Passing all four to one arg() call replaces the markers in a single pass, so a
        // percent sign inside a label is not taken for a marker.
        common::stdout_console().print_line(
            to_std(QStringLiteral("[统计] %1 | %2 | %3 | %4")
                       .arg(w.match_value_label->text(), w.shot_peak_label->text(),
                            w.reaction_count_label->text(), w.reaction_latency_label->text())));
        // The run's last batch is in the history by now, so the suggestion can count the whole of
        // what it holds.
        if (threshold_debug_window_) threshold_debug_window_->refresh_suggestion();
    });
    bind_widgets();
    create_template_capture();
    create_start_control();
    publish_state();
}

void ScreenMatcherGUI::bind_widgets() {
    const ControlLayout& w = widgets_;

    // Resolution: the radio buttons reflect the record's; a click switches.
    w.resolution_radios[imaging::REFERENCE_RESOLUTION.index]->setChecked(true);
    for (const imaging::GameResolution& row : imaging::GAME_RESOLUTIONS) {
        const QString resolution = std_text::name_to_q(row.name);
        // Unlike toggled, clicked is not emitted by setChecked(), so checking a radio button from
        // code does not start a switch.
        connect(w.resolution_radios[row.index], &QRadioButton::clicked, this, [this, resolution] {
            // Written first, because update_resolution() is handed no name. The offer comes after
            // the switch, as it concerns the resolution just chosen.
            state_.record.selected_resolution = to_std(resolution);
            update_resolution();
            offer_scaled_template();
        });
    }

    // Some of these hooks use region_ and threshold_, which are still null here and are built
    // further down. The template control must therefore not call them from its constructor.
    TemplateControl::Hooks template_hooks;
    template_hooks.region_problem = [this] { return region_->capture_problem(); };
    // The capture is created after bind_widgets() and nulled in the destructor; outside that span
    // the hook answers with a fixed key name.
    template_hooks.capture_hotkey = [this] {
        return template_capture_ ? template_capture_->hotkey_text() : QStringLiteral("F8");
    };
    template_hooks.set_changed = [this] { publish_template_set(); };
    template_hooks.choose_threshold = [this](std::size_t index) { threshold_->choose(index); };
    template_hooks.chosen_threshold = [this] { return threshold_->chosen_index(); };
    template_hooks.first_threshold = [this] { return threshold_->first_text(); };
    template_ = new TemplateControl(TemplateWidgets::of(w), *this, services_.dialogs,
                                    preferences_file(), std::move(template_hooks), this);

    ThresholdControl::Hooks threshold_hooks;
    // The written return type matters: without it the lambda would return a copy, and the
    // reference handed on would point to a destroyed temporary.
    threshold_hooks.set = [this]() -> const settings::TemplateSetPreferences& {
        return template_->set().preferences;
    };
    threshold_hooks.store_further = [this](std::size_t index, const std::string& text) {
        template_->store_further_threshold(index, text);
    };
    threshold_hooks.retarget_tuning = [this](ui::TextVariable& threshold, const QString& name) {
        if (threshold_debug_window_) threshold_debug_window_->retarget(threshold, name);
    };
    threshold_ = new ThresholdControl(state_.threshold, ThresholdWidgets::of(w), *this,
                                      std::move(threshold_hooks), this);
    connect(w.threshold_debug_btn, &QPushButton::clicked, this, [this] { open_threshold_debug(); });
    connect(w.performance_btn, &QPushButton::clicked, this, [this] { open_performance_window(); });

    RegionController::Hooks region_hooks;
    region_hooks.is_running = [this] { return is_running(); };
    region_hooks.has_template = [this] { return template_->image() != nullptr; };
    // A region that cannot be captured from comes first in the guidance.
    region_hooks.region_written = [this] { template_->show_guidance(); };
    region_hooks.outside_desktop = [this](const region::RegionTexts& texts) {
        return region_outside_desktop(texts, services_);
    };
    region_ =
        new RegionController(root_, state_.region, *region_tools_, w.show_region_preview_check,
                             *this, std::move(region_hooks), this);

    key_chooser_ = new KeyChooser(
        root_, KeyChooserWidgets::of(w), *this,
        [this](const QString& warning) {
            // Outside a run the warning is dropped here rather than kept for the next one.
            if (detection_ && is_running()) detection_->view.set_key_warning(warning);
        },
        this);

    connect(w.select_region_btn, &QPushButton::clicked, this, [this] { select_region(); });

    // The three boxes write the record, whoever ticks them (the player or
    // the restore).
    w.show_preview_check->setChecked(state_.record.show_preview);
    w.show_match_notification_check->setChecked(state_.record.show_match_notification);
    // toggled also fires for setChecked(), so the boxes are set before they are connected. The
    // other way round, a starting state could publish settings while the window is still being put
    // together.
    connect(w.show_preview_check, &QCheckBox::toggled, this, [this](bool checked) {
        // Ticking a box reaches the published settings at once but starts no save: the file gets
        // it with a later save, at the latest the one in on_closing().
        change_record([checked](settings::SettingsState& r) { r.show_preview = checked; },
                      SaveTiming::WithTheNextSave);
    });
    connect(w.show_match_notification_check, &QCheckBox::toggled, this, [this](bool checked) {
        change_record(
            [checked](settings::SettingsState& r) { r.show_match_notification = checked; },
            SaveTiming::WithTheNextSave);
    });
}

// The key operations by their given names; the key chooser does the work.
void ScreenMatcherGUI::select_w_key() {
    key_chooser_->choose(0);
}
void ScreenMatcherGUI::on_key_selected(const QString& key_identifier, const QString& display) {
    key_chooser_->on_chosen(0, key_identifier, display);
}
void ScreenMatcherGUI::select_action_key(std::size_t slot) {
    // Slot 0 belongs to select_w_key() and on_key_selected(), so it is ignored here and in
    // on_action_key_selected().
    if (slot > 0) key_chooser_->choose(slot);
}
void ScreenMatcherGUI::on_action_key_selected(std::size_t slot, const QString& key_identifier,
                                              const QString& display) {
    if (slot > 0) key_chooser_->on_chosen(slot, key_identifier, display);
}

// The change is published whatever the timing; the timing decides only when the file is written.
// The callback edits the record in place, so it should touch just the fields it means to change.
void ScreenMatcherGUI::change_record(const std::function<void(settings::SettingsState&)>& change,
                                     SaveTiming timing) {
    change(state_.record);
    publish_settings();
    switch (timing) {
        case SaveTiming::Now:
            auto_save_config();
            break;
        case SaveTiming::Soon:
            // Each call starts a timer of its own, and the save runs on what the state holds when
            // the timer fires, not on what it held at the change. With this object as context, a
            // timer still pending when it is destroyed does nothing.
            QTimer::singleShot(SAVE_DELAY_MS, this, [this] { auto_save_config(); });
            break;
        case SaveTiming::WithTheNextSave:
            break;
    }
}

// Runs after create_template_capture(), because the hotkey hook here uses the capture without a
// null check. The start control is also given parts of the detection components and the template
// control, so both must exist.
void ScreenMatcherGUI::create_start_control() {
    StartControl::Hooks hooks;
    hooks.publish = [this] { publish_state(); };
    hooks.run_settings = [this] { return run_settings(); };
    hooks.capture_hotkey = [this] { return template_capture_->hotkey_text(); };
    hooks.region_outside_desktop = [this] {
        return region_outside_desktop(region_texts(), services_);
    };
    hooks.tuning_window_open = [this] { return !threshold_debug_window_.isNull(); };
    hooks.show_key_warning = [this] { key_chooser_->show_action_key_warning(); };
    start_ = new StartControl(StartWidgets::of(widgets_), detection_->run_control, detection_->view,
                              detection_->key_hook(), services_.dialogs, preferences_file(),
                              *template_, *this, std::move(hooks), this);
}

QString ScreenMatcherGUI::status_text() const {
    return widgets_.status_label->text();
}

// Follows the settings file: both lie in the same folder. The name passes through UTF-8 because a
// path built from a narrow string on Windows would be read in the local code page.
std::filesystem::path ScreenMatcherGUI::preferences_file() const {
    return preferences_file_beside(imaging::path_from_utf8(to_std(last_config_file_)));
}

// The failure goes on a line of its own below the text. status_text() reads the label, so what it
// returns includes that line; passing it back in here would show the failure twice.
void ScreenMatcherGUI::set_status(const QString& text) {
    widgets_.status_label->setText(save_failure_.isEmpty() ? text : text + "\n" + save_failure_);
}

// The region operations by their given names; the region controller does the work.
void ScreenMatcherGUI::validate_and_update() {
    region_->validate_and_update();
}
void ScreenMatcherGUI::select_region() {
    region_->select_region();
}
void ScreenMatcherGUI::update_region(int x, int y, int width, int height) {
    region_->update_region(x, y, width, height);
}
void ScreenMatcherGUI::toggle_region_preview() {
    region_->toggle_region_preview();
}
void ScreenMatcherGUI::show_region_border() {
    region_->show_region_border();
}
void ScreenMatcherGUI::hide_region_border() {
    region_->hide_region_border();
}
void ScreenMatcherGUI::update_region_preview() {
    region_->update_region_preview();
}
void ScreenMatcherGUI::on_preview_close() {
    region_->on_preview_close();
}
void ScreenMatcherGUI::preview_region() {
    region_->preview_region();
}
bool ScreenMatcherGUI::apply_region() {
    return region_->apply_region();
}
region::RegionTexts ScreenMatcherGUI::region_texts() const {
    return region_->texts();
}

void ScreenMatcherGUI::open_threshold_debug() {
    // Noted before the call, which fills the pointer when it creates the window; afterwards the
    // two cases could not be told apart.
    const bool was_open = threshold_debug_window_;
    app::open_threshold_debug(
        threshold_debug_window_, threshold_->chosen(), root_,
        [this]() -> const RunScoreHistory& { return widgets_.score_plot->run_history(); });
    // A window that was already open keeps its setup. Running the rest again would connect a
    // second destroyed handler to it.
    if (was_open || !threshold_debug_window_) return;
    // The name is passed only when there are several templates to tell apart; with a single one it
    // stays empty.
    threshold_debug_window_->retarget(
        threshold_->chosen(),
        threshold_->set_size() > 1 ? threshold_->name_of(threshold_->chosen_index()) : QString());
    threshold_debug_window_->set_templates([this] { return threshold_->tuned_templates(); },
                                           [this](std::size_t index, const QString& text) {
                                               threshold_->set_template_threshold(index, text);
                                           });
    // The window shows near misses: runs know them while it is open.
    detection_->state.score_detail = detection::DetectionState::ScoreDetail::NearMisses;
    // Tied to the window's destruction, so the detail stays wide for as long as the object exists,
    // even if it is hidden.
    connect(threshold_debug_window_, &QObject::destroyed, this, [this] {
        if (!detection_) return;
        detection_->state.score_detail = detection::DetectionState::ScoreDetail::NearThreshold;
        // A run still under way continues with the narrower detail, so its history is told that
        // the results from here on were taken that way.
        if (is_running()) widgets_.score_plot->run_history().note_narrow_band();
    });
}

void ScreenMatcherGUI::open_performance_window() {
    PerformanceWindow::Sources sources;
    // The snapshot is taken at each call, so the window gets current figures whenever it asks.
    sources.engine = [this] {
        return detection_->run_control.performance().snapshot(detection_->clock.now_s());
    };
    sources.open_system_info = services_.open_system_info;
    app::open_performance_window(performance_window_, std::move(sources), root_);
}

PerformanceWindow* ScreenMatcherGUI::performance_window() const {
    return performance_window_.data();
}

void ScreenMatcherGUI::on_closing() {
    // Hiding the window and quitting can bring another close request. The flag is set before any
    // work, so a nested or repeated call returns at once.
    if (closing_) {
        return;
    }
    closing_ = true;
    if (performance_window_) performance_window_->close();  // its probe stops with it
    // The capture is disarmed before the run is shut down, so its hotkey does not start new work
    // during the shutdown.
    template_capture_->disarm();
    detection_->run_control.shutdown();  // stops an active run and joins its threads
    hide_region_border();
    // Saved once the run has stopped and while the widgets still exist. This also writes the
    // changes that were waiting for the next save or for a delayed one.
    save_last_config();
    root_->hide();
    // quit() ends the event loop and destroys nothing itself; the destructor does the remaining
    // clean-up.
    QCoreApplication::quit();
}

}  // namespace app
