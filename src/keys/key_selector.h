#pragma once

#include <functional>

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QTabWidget>

class QWidget;

namespace keys {

// The modal key chooser: one tab per catalogue area, one button per key. A
// click hands the key's identifier ("alpha.w") and its label to the callback
// and closes the dialog; "取消" and the close button hand over nothing. One
// object serves one choice. GUI thread only.
class KeySelector {
  public:
    using Callback = std::function<void(const QString& key_identifier, const QString& display)>;

    explicit KeySelector(QWidget* parent, Callback callback = {},
                         QString title = QStringLiteral("选择按键"));
    ~KeySelector();
    KeySelector(const KeySelector&) = delete;
    KeySelector& operator=(const KeySelector&) = delete;

    // Shows the dialog and returns after it has closed; later calls do nothing.
    void run();

    void show_keyboard_layout();
    void on_key_button_click(const QString& key_identifier, const QString& display);
    void close_keyboard_layout();

    // The open dialog, or nullptr; for callers that drive it from outside.
    QDialog* dialog() const { return dialog_; }
    QTabWidget* tabs() const { return tabs_; }

  private:
    void create_keyboard_tabs();

    QWidget* parent_;
    Callback callback_;
    QString title_;
    QPointer<QDialog> dialog_;
    QPointer<QTabWidget> tabs_;
    bool is_listening_ = false;
};

}  // namespace keys
