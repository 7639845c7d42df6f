// The back key and the action keys: chosen in the key selector, shown and
// saved at once.
#include "app/control/key_chooser.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include "app/control/std_text.h"
#include "keys/qt/key_selector.h"

namespace app {

using std_text::to_q;
using std_text::to_std;

namespace {
// Action keys use the slots from 1 upwards, so their widgets sit at slot - 1 in the arrays.
constexpr std::size_t BACK_KEY_SLOT = 0;
}  // namespace

// Copies only the pointers the chooser needs; the widgets still belong to the window.
KeyChooserWidgets KeyChooserWidgets::of(const ControlLayout& layout) {
    KeyChooserWidgets widgets;
    widgets.use_back_key = layout.use_w_key_check;
    widgets.back_key_label = layout.w_key_display_label;
    widgets.choose_back_key = layout.select_w_key_btn;
    widgets.use_action_key = layout.use_action_key_checks;
    widgets.action_key_labels = layout.action_key_display_labels;
    widgets.choose_action_key = layout.select_action_key_btns;
    widgets.no_action_key = layout.no_action_key_label;
    return widgets;
}

// Each slot is shown before its box is connected, so filling in the stored state cannot trigger a
// save. show_run_warning must hold a function, because showing an action slot already calls it
// here. The record is kept by reference and must outlive the chooser, and the widget arrays need
// an entry for each slot from 1 up.
KeyChooser::KeyChooser(QWidget* window, KeyChooserWidgets widgets, RecordAccess& record,
                       std::function<void(const QString&)> show_run_warning, QObject* parent)
    : QObject(parent),
      window_(window),
      widgets_(widgets),
      record_(record),
      show_run_warning_(std::move(show_run_warning)) {
    show_slot(BACK_KEY_SLOT);
    // The back key's box is saved with the next save, the action keys' at once.
    connect(widgets_.use_back_key, &QCheckBox::toggled, this, [this](bool checked) {
        record_.change_record(
            [checked](settings::SettingsState& r) { r.key_slots[BACK_KEY_SLOT].enabled = checked; },
            SaveTiming::WithTheNextSave);
    });
    connect(widgets_.choose_back_key, &QPushButton::clicked, this,
            [this] { choose(BACK_KEY_SLOT); });
    for (std::size_t slot = 1; slot < settings::KEY_SLOT_COUNT; ++slot) {
        show_slot(slot);
        // The slot number is captured by value, since the loop variable is gone when the signal
        // arrives. The warning is refreshed after the record has changed because it reads the
        // ticks from there, not from the boxes.
        connect(widgets_.use_action_key[slot - 1], &QCheckBox::toggled, this,
                [this, slot](bool checked) {
                    record_.change_record(
                        [slot, checked](settings::SettingsState& r) {
                            r.key_slots[slot].enabled = checked;
                        },
                        SaveTiming::Now);
                    show_action_key_warning();
                });
        connect(widgets_.choose_action_key[slot - 1], &QPushButton::clicked, this,
                [this, slot] { choose(slot); });
    }
}

// Defined here, where KeySelector is a complete type, as a std::unique_ptr needs for deleting it.
KeyChooser::~KeyChooser() = default;

// Assigning a new selector destroys the previous one, so the chooser holds one at a time. The
// callback carries the slot, which lets on_chosen serve the back key and the action keys alike.
// The stored key is set before run so that the selector starts from it.
void KeyChooser::choose(std::size_t slot) {
    if (slot >= settings::KEY_SLOT_COUNT) return;
    selector_ = std::make_unique<keys::KeySelector>(
        window_,
        [this, slot](const QString& id, const QString& display) { on_chosen(slot, id, display); },
        slot == BACK_KEY_SLOT ? QStringLiteral("选择背身键") : QStringLiteral("选择动作键"));
    selector_->set_current_key(to_q(record_.record().key_slots[slot].key));
    selector_->run();
}

void KeyChooser::on_chosen(std::size_t slot, const QString& key_identifier,
                           const QString& display) {
    // An empty identifier changes nothing: the stored key, the label and the status stay as they
    // were.
    if (key_identifier.isEmpty() || slot >= settings::KEY_SLOT_COUNT) return;
    const std::string key = to_std(key_identifier);
    const std::string label = to_std(display);
    // Said before the save: a failed save's reason goes under it.
    record_.set_status((slot == BACK_KEY_SLOT ? QStringLiteral("已选择背身键: ")
                                              : QStringLiteral("已选择动作键: ")) +
                       display);
    // The lambda refers to local variables of this call, so it must not be kept beyond it. Key and
    // display name change together in one record change, so a save cannot pair the new key with
    // the old name.
    record_.change_record(
        [&](settings::SettingsState& r) {
            r.key_slots[slot].key = key;
            r.key_slots[slot].display = label;
        },
        SaveTiming::Now);
    // Reads the name back from the record, so it has to follow the change.
    show_slot(slot);
}

// Copies one slot from the record to its widgets. setChecked emits toggled when the state differs,
// which would write the value back through change_record, so signals are blocked until the
// function returns. The back key returns early because it has no part in the action-key warning.
void KeyChooser::show_slot(std::size_t slot) {
    if (slot >= settings::KEY_SLOT_COUNT) return;
    const settings::KeySlotSettings& key = record_.record().key_slots[slot];
    if (slot == BACK_KEY_SLOT) {
        widgets_.back_key_label->setText(to_q(key.display));
        const QSignalBlocker quiet(widgets_.use_back_key);  // showing is no change
        widgets_.use_back_key->setChecked(key.enabled);
        return;
    }
    widgets_.action_key_labels[slot - 1]->setText(to_q(key.display));
    QCheckBox* check = widgets_.use_action_key[slot - 1];
    const QSignalBlocker quiet(check);  // showing is no change to save
    check->setChecked(key.enabled);
    show_action_key_warning();
}

// Starts at slot 1, so an enabled back key alone still gives the warning. With slots 1 to 5 all
// off, the label appears and the run gets the text; with slot 3 on, the label is hidden and the
// run gets an empty string.
void KeyChooser::show_action_key_warning() {
    bool any_enabled = false;
    for (std::size_t slot = 1; slot < settings::KEY_SLOT_COUNT; ++slot) {
        any_enabled = any_enabled || record_.record().key_slots[slot].enabled;
    }
    widgets_.no_action_key->setVisible(!any_enabled);
    // A run says it too, under its status, until a key is ticked.
    show_run_warning_(any_enabled ? QString() : QString::fromUtf8(NO_ACTION_KEY_TEXT));
}

}  // namespace app
