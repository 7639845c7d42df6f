/*
 * Lets the user choose between replacing a template and adding a named one. Two radio buttons
 * share an exclusive group, and the toggle of the second drives both the name field and the mode
 * signal. choice() reads the widgets when called, so there is no separate copy of the mode to keep
 * in step.
 */
#include "app/template_save_choice.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>

namespace app {
namespace {

constexpr int NAME_WIDTH_PX = 140;

}  // namespace

TemplateSaveChoiceBox::TemplateSaveChoiceBox(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("template_save_choice"));
    replace_ = new QRadioButton(QStringLiteral("替换"), this);
    replace_->setObjectName(QStringLiteral("save_replace_radio"));
    replace_->setToolTip(QStringLiteral("覆盖当前分辨率的第一个模板（原文件会备份）"));
    add_ = new QRadioButton(QStringLiteral("添加"), this);
    add_->setObjectName(QStringLiteral("save_add_radio"));
    add_->setToolTip(QStringLiteral("作为当前分辨率的又一个模板，与其他模板同时识别"));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("save_name_edit"));
    name_->setPlaceholderText(QStringLiteral("名称，如 扣篮、罚球"));
    name_->setFixedWidth(NAME_WIDTH_PX);
    name_->setEnabled(false);
    auto* group = new QButtonGroup(this);
    group->addButton(replace_);
    group->addButton(add_);
    replace_->setChecked(true);
    // Listening to add_ alone is enough: in the exclusive group a switch either way toggles it
    // once, so one signal goes out per change.
    connect(add_, &QRadioButton::toggled, this, [this](bool add) {
        name_->setEnabled(add);
        emit mode_changed(add ? TemplateSaveMode::Add : TemplateSaveMode::Replace);
    });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(replace_);
    row->addWidget(add_);
    row->addWidget(name_);
}

TemplateSaveChoice TemplateSaveChoiceBox::choice() const {
    // A name typed earlier stays in the disabled field but is not returned for Replace.
    if (!add_->isChecked()) return {};
    return {TemplateSaveMode::Add, name_->text().trimmed()};
}

}  // namespace app
