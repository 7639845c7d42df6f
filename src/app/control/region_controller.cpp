// The region feature of the control window: the region texts, selecting the
// region on screen, its border and preview, applying it to a run.
#include "app/control/region_controller.h"

#include <QCheckBox>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include "app/control/std_text.h"
#include "app/template_guidance.h"
#include "common/console.h"
#include "common/number_text.h"
#include "detection/run/validation.h"
#include "settings/settings_state.h"
#include "ui/desktop_coordinates.h"
#include "ui/window_placement.h"

namespace app {
namespace {

using std_text::to_std;

// Gives the event loop time to minimise the window before the selector covers the desktop.
constexpr int SELECTOR_DELAY_MS = 200;
// The wait between a finished selection and its preview, counted from when the window is shown
// again.
constexpr int PREVIEW_DELAY_MS = 500;
constexpr int BORDER_REFRESH_DELAY_MS = 100;

}  // namespace

// The texts and the record are used by reference in every later call, so both must outlive this
// object. The slots and timers below name this object as their context, so Qt drops them when it
// is destroyed.
RegionController::RegionController(QWidget* window, std::array<ui::TextVariable, 4>& texts,
                                   region::RegionTools& tools, QCheckBox* show_border,
                                   RecordAccess& record, Hooks hooks, QObject* parent)
    : QObject(parent),
      window_(window),
      texts_(texts),
      tools_(tools),
      show_border_(show_border),
      record_(record),
      hooks_(std::move(hooks)) {
    for (std::size_t i = 0; i < texts_.size(); ++i) {
        // Typing and set_text both arrive here. The record is changed first because the steps
        // after it read it: validate_and_update looks up auto_update_region, and capture_problem
        // checks the region stored there.
        connect(&texts_[i], &ui::TextVariable::written, this, [this, i](const QString& text) {
            // Each write schedules its own save; saves are cheap and never merged.
            record_.change_record(
                [i, value = to_std(text)](settings::SettingsState& r) {
                    // The index follows the order used throughout: 0 is x, 1 is y, 2 is width, 3
                    // is height.
                    settings::region_text(r.region, i) = value;
                },
                SaveTiming::Soon);
            validate_and_update();
            hooks_.region_written();
        });
    }
    // The box writes the record, whoever ticks it (the player or the restore);
    // only a click opens or closes the border: restoring it opens nothing.
    show_border_->setChecked(record_.record().show_region_preview);
    // Connected after the box has taken its value from the record, so that first setChecked writes
    // nothing back.
    connect(show_border_, &QCheckBox::toggled, this, [this](bool checked) {
        record_.change_record(
            [checked](settings::SettingsState& r) { r.show_region_preview = checked; },
            SaveTiming::WithTheNextSave);
    });
    // Qt emits toggled before clicked, so the record already holds the new tick when the border
    // opens or closes.
    connect(show_border_, &QCheckBox::clicked, this, [this] { toggle_region_preview(); });
}

region::RegionTexts RegionController::texts() const {
    return {to_std(texts_[0].text()), to_std(texts_[1].text()), to_std(texts_[2].text()),
            to_std(texts_[3].text())};
}

RegionChoice RegionController::choice() const {
    return region_choice(texts_[0].text(), texts_[1].text(), texts_[2].text(), texts_[3].text());
}

// The checks run from the plainest reason to the most specific, and the first that applies is the
// answer. The choice is read from the texts and the fault from the record, which agree because
// each reported write is copied into the record.
std::optional<QString> RegionController::capture_problem() const {
    if (choice() == RegionChoice::Unset) return unset_region_capture_refusal();
    if (const auto fault = detection::region_fault(record_.record().region)) {
        return QStringLiteral("检测区域设置无效（") + std_text::to_q(*fault) +
               QStringLiteral("）。\n请先点“鼠标选择区域”重新框选，再截取模板。");
    }
    // Asked last, so the hook sees only a region that has passed the fault check.
    if (const auto outside = hooks_.outside_desktop(texts())) {
        return *outside + QStringLiteral("\n请先点“鼠标选择区域”重新框选，再截取模板。");
    }
    return std::nullopt;
}

void RegionController::keep_windows_off_region() {
    const auto read = [this](std::size_t i) {
        return common::parse_whole_number(to_std(texts_[i].text()));
    };
    // A half-typed region protects nothing: with 100, 200, 300 and a height of 0, the old
    // keep-clear area is dropped, not kept from the last valid texts.
    const auto x = read(0), y = read(1), width = read(2), height = read(3);
    if (!x || !y || !width || !height || *width <= 0 || *height <= 0) {
        ui::set_keep_clear_region({});
        return;
    }
    // The texts count in desktop coordinates while window placement works in Qt's, hence the
    // conversion.
    ui::set_keep_clear_region(
        ui::desktop_to_qt(QRect(static_cast<int>(*x), static_cast<int>(*y),
                                static_cast<int>(*width), static_cast<int>(*height))));
}

void RegionController::select_region() {
    window_->showMinimized();
    // Returning to the event loop lets the minimising happen; opening the selector directly would
    // run before it.
    QTimer::singleShot(SELECTOR_DELAY_MS, this, [this] {
        tools_.open_selector(
            [this](int x, int y, int width, int height) { update_region(x, y, width, height); });
    });
}

// Also the way back from select_region: it fills the texts, brings the minimised window back and
// leads on to the preview.
void RegionController::update_region(int x, int y, int width, int height) {
    const std::array<int, 4> values = {x, y, width, height};
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Written through the text variable, not straight to the record, so the constructor's
        // handler does the recording, publishing and checking for each value.
        texts_[i].set_text(QString::number(values[i]));
    }
    common::stdout_console().print_line(
        "更新区域: X=" + to_std(texts_[0].text()) + ", Y=" + to_std(texts_[1].text()) +
        ", 宽=" + to_std(texts_[2].text()) + ", 高=" + to_std(texts_[3].text()));
    window_->showNormal();
    window_->raise();
    // Said where the player looks next: the step after the region.
    record_.set_status(region_chosen_status(x, y, width, height, hooks_.has_template()));
    // Called once more after the writes above, now that all four values belong to the same
    // selection.
    hooks_.region_written();
    // The preview reads the texts when the timer fires, so an edit made in that half second is
    // what it shows.
    QTimer::singleShot(PREVIEW_DELAY_MS, this, [this] { preview_region(); });
    // A finished selection is complete, so it is saved now and need not wait for the delayed saves
    // of the four writes.
    record_.save_record();
}

// The keep-clear area follows the texts whether or not a run is active; only applying the region
// depends on a run and on the setting.
void RegionController::validate_and_update() {
    keep_windows_off_region();
    if (hooks_.is_running() && record_.record().auto_update_region) {
        apply_region();
    }
    if (show_border_->isChecked()) {
        // Each write starts its own timer, so a selection that writes four texts can refresh the
        // border four times. The box is tested again when the timer fires, as it may have been
        // unticked meanwhile.
        QTimer::singleShot(BORDER_REFRESH_DELAY_MS, this, [this] { update_region_preview(); });
    }
}

void RegionController::toggle_region_preview() {
    if (show_border_->isChecked()) {
        show_region_border();
    } else {
        hide_region_border();
    }
}

void RegionController::show_region_border() {
    // When the tools cannot show the border the box is unticked, which also sets the record back
    // to false through toggled. No clicked follows from setChecked, so this does not call itself
    // again.
    if (!tools_.show_region_border(texts(), [this] { on_preview_close(); })) {
        show_border_->setChecked(false);
    }
}

void RegionController::hide_region_border() {
    tools_.hide_region_border();
}

// A refresh never opens a border: after a restore the box can be ticked with no border shown, and
// typing then leaves it closed.
void RegionController::update_region_preview() {
    if (show_border_->isChecked() && tools_.border_shown()) {
        show_region_border();
    }
}

// Runs when the border is closed from its own side. Unticking emits toggled but not clicked, so
// the border has to be hidden explicitly here.
void RegionController::on_preview_close() {
    show_border_->setChecked(false);
    tools_.hide_region_border();
}

void RegionController::preview_region() {
    tools_.preview_region(texts());
}

// True means the tools accepted the texts, even with no run active; the status line changes only
// during a run.
bool RegionController::apply_region() {
    const auto rect = tools_.apply_region(texts());
    if (!rect) {
        return false;
    }
    if (hooks_.is_running()) {
        // The numbers come from the rectangle the tools returned, not from the raw texts.
        record_.set_status(QStringLiteral("已更新检测区域: X=%1, Y=%2, 宽=%3, 高=%4")
                               .arg(rect->x)
                               .arg(rect->y)
                               .arg(rect->width)
                               .arg(rect->height));
    }
    return true;
}

}  // namespace app
