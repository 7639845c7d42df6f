/*
 * Builds the widget tree of the control window and hands back pointers to the widgets that other
 * code works with. create_control_layout makes a scroll area with one content frame and adds the
 * sections from top to bottom; the helper for each section creates its widgets, stores them in the
 * shared ControlLayout and returns a group or row for the caller to place. No signals are
 * connected here, and texts that depend on settings start empty or with an idle text. Qt parenting
 * owns the widgets, so the returned struct is a plain set of pointers that stay valid while the
 * root lives.
 */
#include "app/control/control_layout.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/control/std_text.h"
#include "app/icon_file.h"
#include "app/score_plot_widget.h"
#include "common/console.h"
#include "imaging/game_resolution.h"
#include "ui/theme.h"

namespace app {
namespace {

constexpr int FRAME_MARGIN_PX = 10;
constexpr int GROUP_INNER_MARGIN_PX = 5;
constexpr int ITEM_SPACE_PX = 5;
constexpr int TITLE_ICON_PX = 32;
constexpr int TITLE_POINT_SIZE = 16;
constexpr int CREDIT_POINT_SIZE = 11;
constexpr int CPU_LABEL_WRAP_PX = 600;
constexpr int THRESHOLD_ENTRY_CHARS = 6;
constexpr int STATUS_WRAP_PX = 600;
// Counts key slots, not grid columns: each slot fills three columns of the grid.
constexpr std::size_t ACTION_KEYS_PER_LINE = 3;

QGroupBox* titled_group(const QString& title, QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    return group;
}

// The size and weight are given twice because the window's sheet has a QLabel rule with the base
// size, which would override the font set here. A label's own sheet takes precedence over an
// inherited one, so the title keeps its 16pt.
QLabel* coloured_label(const QString& text, const char* colour, int point_size,
                       ui::FontWeight weight, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(ui::theme_font(point_size, weight));
    // The first arg call fills %1 and %2 together, the next ones %3 and %4. A bold title ends in
    // "font-size: 16pt; font-weight: bold;", while for a normal weight the empty string just
    // removes %4.
    label->setStyleSheet(
        QStringLiteral("color: %1; background: %2; font-size: %3pt;%4")
            .arg(QString::fromLatin1(colour), QString::fromLatin1(ui::THEME_BACKGROUND))
            .arg(point_size)
            .arg(weight == ui::FontWeight::Bold ? QStringLiteral(" font-weight: bold;")
                                                : QString()));
    return label;
}

// The title area: optional icon, the title and the credit line.
QWidget* create_title_area(QWidget* parent) {
    auto* area = new QFrame(parent);
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(FRAME_MARGIN_PX);
    grid->setVerticalSpacing(ITEM_SPACE_PX);
    // The icon is optional. An empty path skips it silently and an unreadable image prints the
    // reader's reason; in both cases the title still goes to column 1 and the window is built as
    // usual.
    if (const QString icon_file = find_icon_file(); !icon_file.isEmpty()) {
        QImageReader reader(icon_file);
        const QImage image = reader.read();
        if (image.isNull()) {
            common::stdout_console().print_line("标题图标加载失败: " +
                                                reader.errorString().toStdString());
        } else {
            auto* icon = new QLabel(area);
            // The image is forced to 32 by 32 pixels, so an icon that is not square is stretched;
            // a 64 by 32 image loses half its width and keeps its height.
            icon->setPixmap(QPixmap::fromImage(image.scaled(
                TITLE_ICON_PX, TITLE_ICON_PX, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
            grid->addWidget(icon, 0, 0);
        }
    }
    grid->addWidget(coloured_label(QStringLiteral("🏀 CorvelNBA2KOL Ai锁扣篮 锁罚球条工具 🏀"),
                                   ui::THEME_ORANGE, TITLE_POINT_SIZE, ui::FontWeight::Bold, area),
                    0, 1);
    grid->addWidget(coloured_label(QStringLiteral("作者: Corvel · 仅供个人学习交流使用"),
                                   ui::THEME_TEXT, CREDIT_POINT_SIZE, ui::FontWeight::Normal, area),
                    1, 1);
    // Column 1 takes all spare width, which keeps the icon at its own size on the left.
    grid->setColumnStretch(1, 1);
    return area;
}

// The row has no parent yet. The caller must add it to another layout or set it on a widget, which
// then takes ownership.
QHBoxLayout* row_layout() {
    auto* row = new QHBoxLayout;
    row->setSpacing(ITEM_SPACE_PX);
    return row;
}

void set_group_margins(QLayout* layout) {
    layout->setContentsMargins(GROUP_INNER_MARGIN_PX, GROUP_INNER_MARGIN_PX, GROUP_INNER_MARGIN_PX,
                               GROUP_INNER_MARGIN_PX);
}

// 模板设置: the resolution row, then what is loaded (thumbnail, file, size).
QGroupBox* create_template_group(ControlLayout& w, QWidget* parent) {
    auto* group = titled_group(QStringLiteral("模板设置"), parent);
    auto* column = new QVBoxLayout(group);
    set_group_margins(column);
    column->setSpacing(ITEM_SPACE_PX);

    auto* resolution_row = row_layout();
    resolution_row->addWidget(new QLabel(QStringLiteral("游戏 分辨率选择:"), group));
    // A button group is exclusive by default, so checking one resolution unchecks the others. It
    // is not a widget and takes no place in the row.
    w.resolution_group = new QButtonGroup(group);
    for (const imaging::GameResolution& resolution : imaging::GAME_RESOLUTIONS) {
        auto* radio = new QRadioButton(std_text::name_to_q(resolution.label), group);
        // The radio is stored by the table entry's index, not by loop position, so each index must
        // be unique and below the array's size. The three named pointers below are aliases for
        // entries 0, 1 and 2 and rely on the loop having filled them.
        w.resolution_radios[resolution.index] = radio;
        w.resolution_group->addButton(radio);
        resolution_row->addWidget(radio);
    }
    w.resolution_1k = w.resolution_radios[0];
    w.resolution_2k = w.resolution_radios[1];
    w.resolution_4k = w.resolution_radios[2];
    // The stretch takes the spare width, pushing the capture buttons to the right edge.
    resolution_row->addStretch(1);
    w.capture_template_btn = new QPushButton(QStringLiteral("截取模板"), group);
    w.cancel_capture_btn = new QPushButton(QStringLiteral("取消截取"), group);
    w.cancel_capture_btn->hide();  // only while a capture is armed
    // The capture button keeps its place at the right edge when the cancel
    // button appears, so a second click at the same spot freezes.
    resolution_row->addWidget(w.cancel_capture_btn);
    resolution_row->addWidget(w.capture_template_btn);
    column->addLayout(resolution_row);

    auto* loaded_row = row_layout();
    w.template_thumbnail = new QLabel(group);
    w.template_thumbnail->setObjectName(QStringLiteral("template_thumbnail"));
    w.template_thumbnail->setAlignment(Qt::AlignCenter);
    w.template_label = new QLabel(QStringLiteral("未加载模板"), group);
    w.template_size_label = new QLabel(group);
    w.first_template_name_label = new QLabel(group);
    w.first_template_name_label->setObjectName(QStringLiteral("first_template_name_label"));
    // An explicit hide is needed: Qt shows child widgets together with their parent unless they
    // were hidden before. A hidden widget takes no room in the row, so the thumbnail and file
    // label close up.
    w.first_template_name_label->hide();
    w.rename_first_template_btn = new QPushButton(QStringLiteral("重命名"), group);
    w.rename_first_template_btn->setObjectName(QStringLiteral("rename_first_template_btn"));
    w.rename_first_template_btn->hide();
    w.first_template_threshold_btn = new QPushButton(group);
    w.first_template_threshold_btn->setObjectName(QStringLiteral("first_template_threshold_btn"));
    // Checkable makes a click toggle the button, and the checked state gets the pressed-in look
    // from the window's style sheet.
    w.first_template_threshold_btn->setCheckable(true);
    w.first_template_threshold_btn->hide();
    loaded_row->addWidget(w.template_thumbnail);
    loaded_row->addWidget(w.first_template_name_label);
    loaded_row->addWidget(w.template_label);
    loaded_row->addWidget(w.template_size_label);
    loaded_row->addStretch(1);
    loaded_row->addWidget(w.first_template_threshold_btn);
    loaded_row->addWidget(w.rename_first_template_btn);
    column->addLayout(loaded_row);
    w.further_templates_box = new QWidget(group);
    w.further_templates_box->setObjectName(QStringLiteral("further_templates_box"));
    // The box starts empty. Its layout has no margins, so rows added to it line up with the loaded
    // row above.
    auto* further = new QVBoxLayout(w.further_templates_box);
    further->setContentsMargins(0, 0, 0, 0);
    further->setSpacing(ITEM_SPACE_PX);
    column->addWidget(w.further_templates_box);
    return group;
}

// The action keys: each slot's on/off box (showing the key) and its chooser.
QGroupBox* create_action_key_group(ControlLayout& w, QWidget* parent) {
    auto* group = titled_group(QStringLiteral("动作键（识别后松开，屏蔽2秒）"), parent);
    group->setToolTip(
        QStringLiteral("识别成功后，按住的已启用动作键会被松开，并在2秒内屏蔽它们的按键，"
                       "让游戏只收到一次干净的出手。投篮键不是 D 时，请在这里改成你的投篮键。"));
    // Three slots a line, so that the row does not widen the window.
    auto* grid = new QGridLayout;
    set_group_margins(grid);
    grid->setHorizontalSpacing(ITEM_SPACE_PX);
    group->setLayout(grid);
    for (std::size_t i = 0; i < ControlLayout::ACTION_KEY_COUNT; ++i) {
        // The box has no text of its own; the key's name goes into the label beside it, which
        // KeyChooser::show_slot fills. Entry i here belongs to key slot i + 1, because slot 0 is
        // the back key.
        w.use_action_key_checks[i] = new QCheckBox(group);
        w.use_action_key_checks[i]->setToolTip(QStringLiteral("勾选后，识别成功时松开这个键"));
        w.action_key_display_labels[i] = new QLabel(group);
        w.select_action_key_btns[i] = new QPushButton(QStringLiteral("选择"), group);
        // Division gives the line and the remainder the place in it, times three for the box,
        // label and button. For i = 4 that is row 1 and column 3, so the fifth key uses columns 3,
        // 4 and 5 of the second line.
        const int row = static_cast<int>(i / ACTION_KEYS_PER_LINE);
        const int column = static_cast<int>(i % ACTION_KEYS_PER_LINE) * 3;
        grid->addWidget(w.use_action_key_checks[i], row, column);
        grid->addWidget(w.action_key_display_labels[i], row, column + 1);
        grid->addWidget(w.select_action_key_btns[i], row, column + 2);
    }
    // Three slots of three columns fill columns 0 to 8. Column 9 holds no key widgets and takes
    // the spare width, so the slots stay packed to the left.
    grid->setColumnStretch(3 * ACTION_KEYS_PER_LINE, 1);
    w.no_action_key_label =
        coloured_label(QString::fromUtf8(NO_ACTION_KEY_TEXT), ui::THEME_ERROR_FIELD,
                       ui::BASE_POINT_SIZE, ui::FontWeight::Bold, group);
    w.no_action_key_label->setWordWrap(true);
    w.no_action_key_label->hide();
    // Rounds the division up to get the number of lines in use: (5 + 3 - 1) / 3 = 2. Rows 0 and 1
    // hold keys, so the warning goes into row 2 and moves down by itself if more slots need
    // another line.
    const int lines = static_cast<int>(
        (ControlLayout::ACTION_KEY_COUNT + ACTION_KEYS_PER_LINE - 1) / ACTION_KEYS_PER_LINE);
    // Spans all ten columns, including the stretching one, so that the wrapped warning can use the
    // full width of the group.
    grid->addWidget(w.no_action_key_label, lines, 0, 1, 3 * ACTION_KEYS_PER_LINE + 1);
    return group;
}

// 匹配设置: threshold row, region group, back-key group, action-key group.
QGroupBox* create_match_group(ControlLayout& w, QWidget* parent) {
    auto* match_group = titled_group(QStringLiteral("匹配设置"), parent);
    auto* match_column = new QVBoxLayout(match_group);
    set_group_margins(match_column);
    // Twice the item space sets the inner groups further apart than the widgets within a row.
    match_column->setSpacing(2 * ITEM_SPACE_PX);

    auto* threshold_row = row_layout();
    threshold_row->addWidget(new QLabel(QStringLiteral("匹配阈值:"), match_group));
    w.training_preset_btn = new QPushButton(QStringLiteral("训练营"), match_group);
    w.match_preset_btn = new QPushButton(QStringLiteral("实战"), match_group);
    // No button group ties the two presets together, so Qt does not uncheck one when the other is
    // checked. Both can also be unchecked, which a threshold matching neither preset needs.
    w.training_preset_btn->setCheckable(true);
    w.match_preset_btn->setCheckable(true);
    w.training_preset_btn->setToolTip(
        QStringLiteral("训练营：阈值 0.90。画面干净时用，要更像模板才松键"));
    w.match_preset_btn->setToolTip(
        QStringLiteral("实战：阈值 0.85。对局里特效、遮挡多时用，稍放宽以免漏松键"));
    threshold_row->addWidget(w.training_preset_btn);
    threshold_row->addWidget(w.match_preset_btn);
    w.threshold_entry_label = new QLabel(QStringLiteral("当前阈值:"), match_group);
    threshold_row->addWidget(w.threshold_entry_label);
    w.threshold_entry = new QLineEdit(match_group);
    // Room for six characters plus two spare ones: at an average width of 8 pixels this gives 64.
    // The width comes from the font the entry has at this moment and is fixed, so a later font
    // change does not adjust it.
    w.threshold_entry->setFixedWidth(w.threshold_entry->fontMetrics().averageCharWidth() *
                                     (THRESHOLD_ENTRY_CHARS + 2));
    w.threshold_entry->setToolTip(
        QStringLiteral("0.1 到 1.0。阈值越高，要越像模板才松键（更晚，可能漏掉）；"
                       "越低越早松键（可能误触发）"));
    threshold_row->addWidget(w.threshold_entry);
    w.threshold_debug_btn = new QPushButton(QStringLiteral("微调阈值"), match_group);
    threshold_row->addWidget(w.threshold_debug_btn);
    threshold_row->addStretch(1);
    match_column->addLayout(threshold_row);

    auto* region_group = titled_group(QStringLiteral("检测区域"), match_group);
    auto* region_row = row_layout();
    set_group_margins(region_row);
    region_group->setLayout(region_row);
    w.select_region_btn = new QPushButton(QStringLiteral("鼠标选择区域"), region_group);
    w.show_region_preview_check = new QCheckBox(QStringLiteral("显示区域边框"), region_group);
    region_row->addWidget(w.select_region_btn);
    region_row->addWidget(w.show_region_preview_check);
    region_row->addStretch(1);
    match_column->addWidget(region_group);

    auto* key_group = titled_group(QStringLiteral("设置游戏背身键"), match_group);
    auto* key_row = row_layout();
    set_group_margins(key_row);
    key_group->setLayout(key_row);
    key_row->addWidget(new QLabel(QStringLiteral("背身键:"), key_group));
    // This box, the label and the button after it are what KeyChooserWidgets::of picks as the back
    // key's controls. The label stays empty until KeyChooser shows the stored key.
    w.use_w_key_check = new QCheckBox(QStringLiteral("启用"), key_group);
    key_row->addWidget(w.use_w_key_check);
    w.w_key_display_label = new QLabel(key_group);
    key_row->addWidget(w.w_key_display_label);
    w.select_w_key_btn = new QPushButton(QStringLiteral("选择"), key_group);
    key_row->addWidget(w.select_w_key_btn);
    key_row->addStretch(1);
    match_column->addWidget(key_group);
    match_column->addWidget(create_action_key_group(w, match_group));
    return match_group;
}

// The control row, centred: start button, its hotkey and the two check boxes.
QHBoxLayout* create_control_row(ControlLayout& w, QWidget* parent) {
    auto* control_row = row_layout();
    // Equal stretches at both ends share the spare width and so centre the widgets. The widgets
    // get their parent explicitly, as the row belongs to no widget until the caller adds it.
    control_row->addStretch(1);
    w.start_btn = new QPushButton(QStringLiteral("开启识别"), parent);
    w.show_preview_check = new QCheckBox(QStringLiteral("显示识别窗口"), parent);
    w.show_match_notification_check = new QCheckBox(QStringLiteral("🏀 显示扣篮提示"), parent);
    w.run_hotkey_label = coloured_label(QString(), ui::THEME_DISABLED_TEXT, ui::BASE_POINT_SIZE,
                                        ui::FontWeight::Normal, parent);
    control_row->addWidget(w.start_btn);
    control_row->addWidget(w.run_hotkey_label);
    control_row->addWidget(w.show_preview_check);
    control_row->addWidget(w.show_match_notification_check);
    control_row->addStretch(1);
    return control_row;
}

// 识别状态: processor line, status and failure lines, score and frame rate,
// the live score plot with its figures.
QGroupBox* create_status_group(ControlLayout& w, QWidget* parent) {
    auto* group = titled_group(QStringLiteral("识别状态"), parent);
    auto* column = new QVBoxLayout(group);
    set_group_margins(column);
    w.cpu_info_label = coloured_label(QString(), ui::THEME_ORANGE, ui::BASE_POINT_SIZE,
                                      ui::FontWeight::Normal, group);
    w.cpu_info_label->setWordWrap(true);
    // Wrapping alone would not bound the width: the window takes its size from its content, so a
    // long processor name could widen everything. The maximum makes the text grow downwards
    // instead.
    w.cpu_info_label->setMaximumWidth(CPU_LABEL_WRAP_PX);
    column->addWidget(w.cpu_info_label);

    w.status_label = coloured_label(QStringLiteral("就绪"), ui::THEME_TEXT, ui::BASE_POINT_SIZE,
                                    ui::FontWeight::Normal, group);
    w.status_label->setWordWrap(true);
    // Status and failure texts vary in length while the window is in use, so both are capped to
    // keep a long message from changing the window's width.
    w.status_label->setMaximumWidth(STATUS_WRAP_PX);
    column->addWidget(w.status_label);
    w.failure_label = coloured_label(QString(), ui::THEME_ERROR_FIELD, ui::BASE_POINT_SIZE,
                                     ui::FontWeight::Bold, group);
    w.failure_label->setWordWrap(true);
    w.failure_label->setMaximumWidth(STATUS_WRAP_PX);
    // While hidden, the line takes no height. Showing it makes the content frame taller, since its
    // layout fixes the frame to its size hint.
    w.failure_label->hide();
    column->addWidget(w.failure_label);

    auto* readout_row = row_layout();
    w.match_value_label = coloured_label(QStringLiteral("匹配度: -"), ui::THEME_TEXT,
                                         ui::BASE_POINT_SIZE, ui::FontWeight::Bold, group);
    w.fps_label = coloured_label(QStringLiteral("FPS: 0"), ui::THEME_TEXT, ui::BASE_POINT_SIZE,
                                 ui::FontWeight::Bold, group);
    readout_row->addWidget(w.match_value_label);
    readout_row->addSpacing(4 * ITEM_SPACE_PX);
    readout_row->addWidget(w.fps_label);
    readout_row->addStretch(1);
    w.performance_btn = new QPushButton(QStringLiteral("性能统计"), group);
    // A side door, drawn in outline: the filled orange buttons are the
    // settings and the start button, which stays the lowest of them.
    w.performance_btn->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %2;"
                       " padding: 2px 8px; font-weight: bold; }"
                       "QPushButton:hover { background: %3; }"
                       "QPushButton:pressed { background: %4; border-style: inset; }")
            .arg(QString::fromLatin1(ui::THEME_BACKGROUND), QString::fromLatin1(ui::THEME_ORANGE),
                 QString::fromLatin1(ui::THEME_FIELD),
                 QString::fromLatin1(ui::THEME_BUTTON_PRESSED)));
    w.performance_btn->setToolTip(QStringLiteral(
        "本机实测的帧率、截图/判定耗时、画面到按键的延迟和等待精度，可复制诊断信息"));
    readout_row->addWidget(w.performance_btn);
    column->addLayout(readout_row);

    // The plot is added before the figures row and therefore stands above it. The figure labels
    // are created afterwards, so they are handed over in a separate call at the end instead of
    // through the constructor.
    w.score_plot = new ScorePlotWidget(group);
    column->addWidget(w.score_plot);
    auto* figures_row = row_layout();
    w.shot_peak_label = new QLabel(group);
    w.reaction_count_label = new QLabel(group);
    w.reaction_latency_label = new QLabel(group);
    // The gap after each label keeps the three figures apart, and the stretch after the loop holds
    // them to the left as their texts change length.
    for (QLabel* label : {w.shot_peak_label, w.reaction_count_label, w.reaction_latency_label}) {
        figures_row->addWidget(label);
        figures_row->addSpacing(3 * ITEM_SPACE_PX);
    }
    figures_row->addStretch(1);
    column->addLayout(figures_row);
    w.score_plot->set_figure_labels(w.shot_peak_label, w.reaction_count_label,
                                    w.reaction_latency_label);
    return group;
}

}  // namespace

ControlLayout create_control_layout(QWidget* root) {
    ControlLayout w;
    // Giving the root to the constructor installs the layout on it, which works only while the
    // root has none. The zero margins let the scroll area reach the window's edges; the visible
    // margin belongs to the content frame inside.
    auto* root_layout = new QVBoxLayout(root);
    root_layout->setContentsMargins(0, 0, 0, 0);
    w.scroll = new QScrollArea(root);
    w.scroll->setObjectName(QStringLiteral("control_scroll"));
    w.scroll->setFrameShape(QFrame::NoFrame);
    // The content keeps its own size; the scroll area only shows a part of it
    // when the window is shorter.
    w.scroll->setWidgetResizable(false);
    root_layout->addWidget(w.scroll);
    // The frame starts without a parent and gets its owner only from setWidget at the end.
    auto* frame = new QFrame;
    w.content = frame;
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(FRAME_MARGIN_PX, FRAME_MARGIN_PX, FRAME_MARGIN_PX, FRAME_MARGIN_PX);
    column->setSpacing(2 * ITEM_SPACE_PX);
    column->setSizeConstraint(QLayout::SetFixedSize);  // the window takes its content's size

    column->addWidget(create_title_area(frame));
    column->addWidget(create_template_group(w, frame));
    column->addWidget(create_match_group(w, frame));
    column->addLayout(create_control_row(w, frame));
    column->addWidget(create_status_group(w, frame));
    // Comes after all sections are in place: QScrollArea needs the content's layout to be
    // installed before this call. It also takes ownership of the frame, and with it of the widgets
    // built above.
    w.scroll->setWidget(frame);
    return w;
}

}  // namespace app
