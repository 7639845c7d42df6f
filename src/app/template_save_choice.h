#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QRadioButton;

namespace app {

// Where a captured template goes: over the resolution's first template, or
// beside it as a further template of the set under a name of its own.
enum class TemplateSaveMode { Replace, Add };

struct TemplateSaveChoice {
    TemplateSaveMode mode = TemplateSaveMode::Replace;
    QString name;  // for Add; trimmed, may be empty (a default name is given)
};

// The capture window's choice before "保存模板": "替换" (the current first
// template) or "添加" with a name such as "扣篮" or "罚球". GUI thread.
class TemplateSaveChoiceBox : public QWidget {
    Q_OBJECT
  public:
    explicit TemplateSaveChoiceBox(QWidget* parent = nullptr);

    TemplateSaveChoice choice() const;

  signals:
    // "替换" or "添加" was chosen.
    void mode_changed(TemplateSaveMode mode);

  private:
    QRadioButton* replace_ = nullptr;
    QRadioButton* add_ = nullptr;
    QLineEdit* name_ = nullptr;
};

}  // namespace app
