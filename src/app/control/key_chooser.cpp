// The back key and the action keys: chosen in the key selector, shown and
// saved at once.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "app/control/control_window.h"
#include "app/control/std_text.h"
#include "app/detection_components.h"
#include "app/screen_matcher_gui.h"
#include "keys/qt/key_selector.h"

namespace app {

using std_text::to_q;
using std_text::to_std;

void ScreenMatcherGUI::select_w_key() {
    key_selector_ = std::make_unique<keys::KeySelector>(
        root_, [this](const QString& id, const QString& display) { on_key_selected(id, display); },
        QStringLiteral("选择背身键"));
    key_selector_->set_current_key(to_q(state_.record.key_slots[0].key));
    key_selector_->run();
}

void ScreenMatcherGUI::on_key_selected(const QString& key_identifier, const QString& display) {
    if (key_identifier.isEmpty()) {
        return;
    }
    state_.record.key_slots[0].key = to_std(key_identifier);
    state_.record.key_slots[0].display = to_std(display);
    widgets_.w_key_display_label->setText(display);
    publish_state();
    set_status(QStringLiteral("已选择背身键: ") + display);
    auto_save_config();
}

void ScreenMatcherGUI::select_action_key(std::size_t slot) {
    if (slot == 0 || slot >= state_.record.key_slots.size()) return;
    key_selector_ = std::make_unique<keys::KeySelector>(
        root_,
        [this, slot](const QString& id, const QString& display) {
            on_action_key_selected(slot, id, display);
        },
        QStringLiteral("选择动作键"));
    key_selector_->set_current_key(to_q(state_.record.key_slots[slot].key));
    key_selector_->run();
}

void ScreenMatcherGUI::on_action_key_selected(std::size_t slot, const QString& key_identifier,
                                              const QString& display) {
    if (key_identifier.isEmpty() || slot == 0 || slot >= state_.record.key_slots.size()) {
        return;
    }
    state_.record.key_slots[slot].key = to_std(key_identifier);
    state_.record.key_slots[slot].display = to_std(display);
    show_action_key(slot);
    publish_state();
    set_status(QStringLiteral("已选择动作键: ") + display);
    auto_save_config();
}

void ScreenMatcherGUI::show_action_key(std::size_t slot) {
    if (slot == 0 || slot >= state_.record.key_slots.size()) return;
    const settings::KeySlotSettings& key = state_.record.key_slots[slot];
    widgets_.action_key_display_labels[slot - 1]->setText(to_q(key.display));
    QCheckBox* check = widgets_.use_action_key_checks[slot - 1];
    const QSignalBlocker quiet(check);  // showing is no change to save
    check->setChecked(key.enabled);
    show_action_key_warning();
}

void ScreenMatcherGUI::show_action_key_warning() {
    bool any_enabled = false;
    for (std::size_t slot = 1; slot < state_.record.key_slots.size(); ++slot) {
        any_enabled = any_enabled || state_.record.key_slots[slot].enabled;
    }
    widgets_.no_action_key_label->setVisible(!any_enabled);
    // A run says it too, under its status, until a key is ticked.
    if (detection_ && is_running()) {
        detection_->view.set_key_warning(any_enabled ? QString()
                                                     : QString::fromUtf8(NO_ACTION_KEY_TEXT));
    }
}

void ScreenMatcherGUI::bind_action_keys() {
    for (std::size_t slot = 1; slot < state_.record.key_slots.size(); ++slot) {
        show_action_key(slot);
        connect(widgets_.use_action_key_checks[slot - 1], &QCheckBox::toggled, this,
                [this, slot](bool checked) {
                    state_.record.key_slots[slot].enabled = checked;
                    publish_state();
                    show_action_key_warning();
                    auto_save_config();
                });
        connect(widgets_.select_action_key_btns[slot - 1], &QPushButton::clicked, this,
                [this, slot] { select_action_key(slot); });
    }
}

}  // namespace app
