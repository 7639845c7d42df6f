#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>

#include <QObject>
#include <QString>

#include "app/control/control_layout.h"
#include "app/control/record_access.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

namespace keys {
class KeySelector;
}

namespace app {

// The widgets of the back key and the action keys, and nothing else of the
// control window.
struct KeyChooserWidgets {
    QCheckBox* use_back_key = nullptr;
    QLabel* back_key_label = nullptr;
    QPushButton* choose_back_key = nullptr;
    // Slots d, z, x, c, v (key slot index - 1).
    std::array<QCheckBox*, ControlLayout::ACTION_KEY_COUNT> use_action_key{};
    std::array<QLabel*, ControlLayout::ACTION_KEY_COUNT> action_key_labels{};
    std::array<QPushButton*, ControlLayout::ACTION_KEY_COUNT> choose_action_key{};
    QLabel* no_action_key = nullptr;

    static KeyChooserWidgets of(const ControlLayout& layout);
};

// The back key and the action keys: chosen in the key selector, shown, and
// written to the settings record (published and saved at once). Its window
// is the key selector's parent. GUI thread only.
class KeyChooser : public QObject {
    Q_OBJECT
  public:
    // `show_run_warning`: says under a running run's status that no action
    // key is ticked (an empty text clears it).
    KeyChooser(QWidget* window, KeyChooserWidgets widgets, RecordAccess& record,
               std::function<void(const QString&)> show_run_warning, QObject* parent);
    ~KeyChooser() override;
    KeyChooser(const KeyChooser&) = delete;
    KeyChooser& operator=(const KeyChooser&) = delete;
    KeyChooser(KeyChooser&&) = delete;
    KeyChooser& operator=(KeyChooser&&) = delete;

    // Slot 0 is the back key; 1 to 5 the action keys.
    void choose(std::size_t slot);
    // The key selector's answer for `slot` (an empty identifier: cancelled).
    void on_chosen(std::size_t slot, const QString& key_identifier, const QString& display);
    // Shows what the record holds for `slot` (after the restore wrote it).
    void show_slot(std::size_t slot);
    // The warning while no action key is ticked, in the row and under a run.
    void show_action_key_warning();

  private:
    QWidget* window_;
    KeyChooserWidgets widgets_;
    RecordAccess& record_;
    std::function<void(const QString&)> show_run_warning_;
    std::unique_ptr<keys::KeySelector> selector_;
};

}  // namespace app
