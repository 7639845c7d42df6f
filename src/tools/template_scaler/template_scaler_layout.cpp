// The widget tree of the template scaler window.
#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "imaging/game_resolution.h"
#include "tools/template_scaler/preview_canvas.h"
#include "tools/template_scaler/template_scaler_window.h"

namespace template_scaler {
namespace {

// Values ending in PX are pixels; those ending in CHARS count characters and are converted where
// they are used.
constexpr int MAIN_FRAME_MARGIN_PX = 10;
constexpr int FRAME_INNER_MARGIN_PX = 5;
constexpr int FRAME_OUTER_MARGIN_PX = 5;
constexpr int CELL_MARGIN_PX = 5;
constexpr int BUTTON_ROW_MARGIN_PX = 10;
constexpr int TEMPLATE_LABEL_WRAP_PX = 600;
constexpr int ENTRY_WIDTH_CHARS = 10;
constexpr int RESOLUTION_BOX_CHARS = 4;

// The group box is created without a parent. main_layout is already installed on a widget when
// frames are added, so addWidget hands the box to that widget, which then deletes it.
QGroupBox* add_frame(QVBoxLayout& main_layout, const QString& title) {
    auto* frame = new QGroupBox(title);
    main_layout.addWidget(frame);
    return frame;
}

// Passing the frame to the layout's constructor installs the layout and gives the frame ownership,
// so a frame can take only one such call. The spacing of 2 * 5 = 10 px is a default that callers
// may override, as the two information frames do.
template <typename Layout>
Layout* frame_layout(QGroupBox* frame) {
    auto* layout = new Layout(frame);
    layout->setContentsMargins(FRAME_INNER_MARGIN_PX, FRAME_INNER_MARGIN_PX, FRAME_INNER_MARGIN_PX,
                               FRAME_INNER_MARGIN_PX);
    layout->setSpacing(2 * CELL_MARGIN_PX);
    return layout;
}

QLabel* named_label(const QString& text, const char* object_name) {
    auto* label = new QLabel(text);
    label->setObjectName(QLatin1String(object_name));
    return label;
}

// An entry about ENTRY_WIDTH_CHARS digits wide.
QLineEdit* entry(const char* object_name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QLatin1String(object_name));
    // The width is worked out once, from the font the edit has at this moment. With a digit 7 px
    // wide and zero margins it comes to 7 * 10 + 8 = 78 px.
    const int text_width_px =
        edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * ENTRY_WIDTH_CHARS;
    const QMargins margins = edit->textMargins() + edit->contentsMargins();
    constexpr int FRAME_ALLOWANCE_PX = 8;
    edit->setFixedWidth(text_width_px + margins.left() + margins.right() + FRAME_ALLOWANCE_PX);
    return edit;
}

// clicked carries a bool that the commands do not take; the lambda drops it and calls the member
// function. The receiver is also the connection's context object, so Qt removes the connection
// when it is destroyed and the lambda cannot run on a dead window.
template <typename Receiver>
QPushButton* button(const QString& text, const char* object_name, Receiver* receiver,
                    void (Receiver::*command)()) {
    auto* push = new QPushButton(text);
    push->setObjectName(QLatin1String(object_name));
    QObject::connect(push, &QPushButton::clicked, receiver,
                     [receiver, command] { (receiver->*command)(); });
    return push;
}

}  // namespace

// Creates every widget that the class's pointers refer to, so it must run once, before any command
// touches a label or entry. Widgets are made without a parent and become descendants of the window
// through their layouts, which also takes care of their deletion.
void TemplateScalerWindow::build_layout() {
    auto* window_layout = new QVBoxLayout(this);
    window_layout->setContentsMargins(0, 0, 0, 0);
    window_layout->setSpacing(0);

    auto* main_frame = new QWidget;
    // Only main_frame gets a stretch factor, so extra window height goes to it and the status line
    // added at the end keeps its own height.
    window_layout->addWidget(main_frame, 1);
    auto* main_layout = new QVBoxLayout(main_frame);
    // This gives 10 + 5 = 15 px around the edge, with 2 * 5 = 10 px between neighbouring frames,
    // as if each frame carried a 5 px margin of its own.
    const int edge_px = MAIN_FRAME_MARGIN_PX + FRAME_OUTER_MARGIN_PX;
    main_layout->setContentsMargins(edge_px, edge_px, edge_px, edge_px);
    main_layout->setSpacing(2 * FRAME_OUTER_MARGIN_PX);

    // 模板选择
    {
        auto* layout =
            frame_layout<QHBoxLayout>(add_frame(*main_layout, QStringLiteral("模板选择")));
        template_label_ = named_label(QStringLiteral("未选择模板"), "template_label");
        // Wrapping together with the 600 px cap limits how far a long file name can widen the
        // label; the stretch after it pushes the button to the right edge.
        template_label_->setWordWrap(true);
        template_label_->setMaximumWidth(TEMPLATE_LABEL_WRAP_PX);
        layout->addWidget(template_label_);
        layout->addStretch(1);
        layout->addWidget(button(QStringLiteral("选择模板"), "select_template", this,
                                 &TemplateScalerWindow::select_template));
    }
    // 模板信息
    {
        auto* layout =
            frame_layout<QVBoxLayout>(add_frame(*main_layout, QStringLiteral("模板信息")));
        template_size_label_ =
            named_label(QStringLiteral("模板尺寸: 未加载"), "template_size_label");
        template_ratio_label_ =
            named_label(QStringLiteral("长宽比: 未加载"), "template_ratio_label");
        layout->setSpacing(0);  // plain stacked lines
        layout->addWidget(template_size_label_, 0, Qt::AlignLeft);
        layout->addWidget(template_ratio_label_, 0, Qt::AlignLeft);
    }
    // 屏幕信息
    {
        auto* layout =
            frame_layout<QVBoxLayout>(add_frame(*main_layout, QStringLiteral("屏幕信息")));
        screen_resolution_label_ =
            named_label(QStringLiteral("屏幕分辨率: 获取中..."), "screen_resolution_label");
        screen_ratio_label_ =
            named_label(QStringLiteral("屏幕长宽比: 获取中..."), "screen_ratio_label");
        layout->setSpacing(0);
        layout->addWidget(screen_resolution_label_, 0, Qt::AlignLeft);
        layout->addWidget(screen_ratio_label_, 0, Qt::AlignLeft);
    }
    // 目标尺寸设置
    {
        auto* layout =
            frame_layout<QHBoxLayout>(add_frame(*main_layout, QStringLiteral("目标尺寸设置")));
        target_width_ = entry("target_width");
        target_height_ = entry("target_height");
        // Starting values only: set_screen_resolution writes the looked-up screen size over them
        // during construction.
        target_width_->setText(QStringLiteral("1920"));
        target_height_->setText(QStringLiteral("1080"));
        layout->addWidget(new QLabel(QStringLiteral("目标宽度:")));
        layout->addWidget(target_width_);
        layout->addWidget(new QLabel(QStringLiteral("目标高度:")));
        layout->addWidget(target_height_);
        layout->addWidget(button(QStringLiteral("更新目标尺寸"), "update_target_size", this,
                                 &TemplateScalerWindow::update_target_size));
        layout->addStretch(1);
    }
    // 缩放设置
    {
        auto* layout =
            frame_layout<QGridLayout>(add_frame(*main_layout, QStringLiteral("缩放设置")));
        scale_ratio_label_ = named_label(QStringLiteral("1.0"), "scale_ratio_label");
        manual_width_ = entry("manual_width");
        manual_height_ = entry("manual_height");
        constexpr int SCALE_LABEL_SPAN = 4;
        layout->addWidget(new QLabel(QStringLiteral("计算出的缩放比例:")), 0, 0, Qt::AlignLeft);
        layout->addWidget(scale_ratio_label_, 0, 1, 1, SCALE_LABEL_SPAN, Qt::AlignLeft);
        layout->addWidget(new QLabel(QStringLiteral("手动输入目标尺寸:")), 1, 0, Qt::AlignLeft);
        layout->addWidget(new QLabel(QStringLiteral("宽:")), 1, 1, Qt::AlignLeft);
        layout->addWidget(manual_width_, 1, 2, Qt::AlignLeft);
        layout->addWidget(new QLabel(QStringLiteral("高:")), 1, 3, Qt::AlignLeft);
        layout->addWidget(manual_height_, 1, 4, Qt::AlignLeft);
        // Columns 0 to 4 hold widgets; the empty column 5 takes the spare width and keeps the
        // others packed to the left.
        layout->setColumnStretch(SCALE_LABEL_SPAN + 1, 1);
    }
    // Untitled button row.
    {
        // Built without a parent, so the buttons get theirs only when addLayout attaches the row
        // to main_layout at the end of the block.
        auto* layout = new QHBoxLayout;
        layout->setContentsMargins(0, BUTTON_ROW_MARGIN_PX, 0, BUTTON_ROW_MARGIN_PX);
        layout->addWidget(button(QStringLiteral("计算缩放比例"), "calculate_scale_ratio", this,
                                 &TemplateScalerWindow::calculate_scale_ratio));
        layout->addWidget(button(QStringLiteral("预览缩放结果"), "preview_scaled_template", this,
                                 &TemplateScalerWindow::preview_scaled_template));
        layout->addWidget(button(QStringLiteral("保存缩放后的模板"), "save_scaled_template", this,
                                 &TemplateScalerWindow::save_scaled_template));
        template_resolution_ = new QComboBox;
        template_resolution_->setObjectName(QStringLiteral("template_resolution"));
        // The upper-case name is only for display. The unchanged name is stored as item data, and
        // that is what choose_resolution and save_to_template_folder look up. The length is passed
        // so that the conversion does not depend on a terminating zero.
        for (const imaging::GameResolution& r : imaging::GAME_RESOLUTIONS) {
            const QString name =
                QString::fromLatin1(r.name.data(), static_cast<int>(r.name.size()));
            template_resolution_->addItem(name.toUpper(), name);
        }
        template_resolution_->setCurrentIndex(1);  // 2K: the usual target
        // Wide enough for its longest entry under the theme's padding, in the
        // closed box and in the list.
        template_resolution_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        template_resolution_->setMinimumContentsLength(RESOLUTION_BOX_CHARS);
        template_resolution_->view()->setMinimumWidth(
            template_resolution_->fontMetrics().horizontalAdvance(QStringLiteral("4K")) * 4);
        template_resolution_->setToolTip(
            QStringLiteral("目标尺寸设为这个分辨率的屏幕；“保存到模板目录”保存为这个分辨率的模板"));
        // Connected only after the items and the initial index are set: adding the first item and
        // setCurrentIndex both emit currentIndexChanged, and choose_resolution would then write to
        // status_label_, which is still null here.
        connect(template_resolution_, &QComboBox::currentIndexChanged, this,
                &TemplateScalerWindow::choose_resolution);
        layout->addWidget(new QLabel(QStringLiteral("模板分辨率:")));
        layout->addWidget(template_resolution_);
        layout->addWidget(button(QStringLiteral("保存到模板目录"), "save_to_template_folder", this,
                                 &TemplateScalerWindow::save_to_template_folder));
        layout->addStretch(1);
        main_layout->addLayout(layout);
    }
    // 预览: takes the remaining height.
    {
        QGroupBox* frame = add_frame(*main_layout, QStringLiteral("预览"));
        main_layout->setStretchFactor(frame, 1);
        auto* layout = frame_layout<QVBoxLayout>(frame);
        preview_canvas_ = new PreviewCanvas;
        preview_canvas_->setObjectName(QStringLiteral("preview_canvas"));
        layout->addWidget(preview_canvas_);
    }

    // Added to the window's own layout rather than to main_frame, so it runs along the full bottom
    // edge, outside the 15 px margin.
    status_label_ = named_label(QStringLiteral("就绪"), "status_label");
    status_label_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    status_label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    window_layout->addWidget(status_label_);
}

}  // namespace template_scaler
