#pragma once

#include <functional>

#include <QDialog>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QTabWidget>

#include "ui/screen_fit.h"

class QWidget;

namespace keys {

// The modal key chooser: one tab per catalogue area, one button per key. A
// click hands the key's identifier ("alpha.w") and its label to the callback
// and closes the dialog; "取消" and the close button hand over nothing. It
// opens on the tab of the current key, which is marked, and "按下要使用的键"
// picks the next key pressed instead of a click. One object serves one
// choice. GUI thread only.
class KeySelector : public QObject {
  public:
    using Callback = std::function<void(const QString& key_identifier, const QString& display)>;

    explicit KeySelector(QWidget* parent, Callback callback = {},
                         QString title = QStringLiteral("选择按键"));
    ~KeySelector();
    KeySelector(const KeySelector&) = delete;
    KeySelector& operator=(const KeySelector&) = delete;

    // The key that the slot holds now (a KeyIdentifier); set before run().
    void set_current_key(const QString& key_identifier) { current_key_ = key_identifier; }

    // Shows the dialog and returns after it has closed; later calls do nothing.
    void run();

    void show_keyboard_layout();
    void on_key_button_click(const QString& key_identifier, const QString& display);
    void close_keyboard_layout();

    // The open dialog, or nullptr; for callers that drive it from outside.
    QDialog* dialog() const { return dialog_; }
    QTabWidget* tabs() const { return tabs_; }
    QPushButton* press_key_button() const { return press_key_button_; }
    QLabel* header() const { return header_; }
    // Keeps the open dialog inside its screen's work area; nullptr when closed.
    ui::ScreenFit* screen_fit() const { return screen_fit_; }

    // "按下要使用的键": the next key press picks the key (Escape stops waiting).
    void start_key_capture();
    // One key press while waiting; true when it was taken.
    bool handle_captured_key(int qt_key, Qt::KeyboardModifiers modifiers);
    bool capturing_key() const { return capturing_key_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void create_keyboard_tabs();
    void stop_key_capture(const QString& header_text);

    QWidget* parent_;
    Callback callback_;
    QString title_;
    QPointer<QDialog> dialog_;
    QPointer<QTabWidget> tabs_;
    QPointer<QLabel> header_;
    QPointer<QPushButton> press_key_button_;
    QPointer<ui::ScreenFit> screen_fit_;
    QString current_key_;
    bool is_listening_ = false;
    bool capturing_key_ = false;
};

}  // namespace keys
