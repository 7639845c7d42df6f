#pragma once

#include <array>
#include <cstddef>

#include "imaging/game_resolution.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QWidget;

namespace app {

class ScorePlotWidget;

// The widgets of the control window that the operations touch. All are owned
// by the root window through Qt parenting; GUI thread only.
// Said in the action-key row and under the status of a run while no action
// key is ticked: a match then releases nothing.
inline constexpr const char* NO_ACTION_KEY_TEXT =
    "未勾选任何动作键：识别成功时不会松开任何按键，请勾选你的投篮键";

struct ControlLayout {
    // Everything below lies on `content`, which scrolls inside `scroll` when
    // the screen is too small for it (ui::ScreenFit sizes the window).
    QScrollArea* scroll = nullptr;
    QWidget* content = nullptr;
    // Resolution row
    QButtonGroup* resolution_group = nullptr;
    // One per game resolution, in the table's order (imaging::GAME_RESOLUTIONS).
    std::array<QRadioButton*, imaging::GAME_RESOLUTIONS.size()> resolution_radios{};
    QRadioButton* resolution_1k = nullptr;
    QRadioButton* resolution_2k = nullptr;
    QRadioButton* resolution_4k = nullptr;
    // Threshold row
    QPushButton* training_preset_btn = nullptr;  // "训练营"
    QPushButton* match_preset_btn = nullptr;     // "实战"
    QLabel* threshold_entry_label = nullptr;  // "当前阈值:", with the template's name in a set
    QLineEdit* threshold_entry = nullptr;
    QPushButton* threshold_debug_btn = nullptr;  // "微调阈值"
    // Region group
    QPushButton* select_region_btn = nullptr;
    QCheckBox* show_region_preview_check = nullptr;
    // Back-key group
    QCheckBox* use_w_key_check = nullptr;
    QLabel* w_key_display_label = nullptr;
    QPushButton* select_w_key_btn = nullptr;
    // Action-key row: the keys released (and held back for 2 s) after a match,
    // slots d, z, x, c, v in settings order (key slot index - 1).
    static constexpr std::size_t ACTION_KEY_COUNT = 5;
    std::array<QCheckBox*, ACTION_KEY_COUNT> use_action_key_checks{};
    std::array<QLabel*, ACTION_KEY_COUNT> action_key_display_labels{};
    std::array<QPushButton*, ACTION_KEY_COUNT> select_action_key_btns{};
    QLabel* no_action_key_label = nullptr;  // shown while no action key is ticked
    // Control row
    QPushButton* start_btn = nullptr;
    QLabel* run_hotkey_label = nullptr;  // the start/stop hotkey, beside the button
    QCheckBox* show_preview_check = nullptr;
    QCheckBox* show_match_notification_check = nullptr;
    // Template group, second row: what is loaded.
    QPushButton* capture_template_btn = nullptr;  // "截取模板"
    QPushButton* cancel_capture_btn = nullptr;    // "取消截取", shown while armed
    QLabel* template_thumbnail = nullptr;
    QLabel* template_label = nullptr;
    QLabel* template_size_label = nullptr;
    // The template set: the first template's name and its rename button (shown
    // while the resolution has further templates), and one row per further
    // template (template_set_row.cpp builds them).
    QLabel* first_template_name_label = nullptr;
    QPushButton* rename_first_template_btn = nullptr;
    // The first template's threshold in a set; checked while the threshold
    // entry acts on it (the further rows have one each).
    QPushButton* first_template_threshold_btn = nullptr;
    QWidget* further_templates_box = nullptr;
    // Status group
    QLabel* cpu_info_label = nullptr;
    QLabel* status_label = nullptr;
    QLabel* failure_label = nullptr;  // the latest run failure, hidden while none
    QLabel* match_value_label = nullptr;
    QLabel* fps_label = nullptr;
    QPushButton* performance_btn = nullptr;  // "性能统计"
    ScorePlotWidget* score_plot = nullptr;
    QLabel* shot_peak_label = nullptr;
    QLabel* reaction_count_label = nullptr;
    QLabel* reaction_latency_label = nullptr;
};

// Builds the themed layout inside `root` (which must have no layout yet).
ControlLayout create_control_layout(QWidget* root);

}  // namespace app
