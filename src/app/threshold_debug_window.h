#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

class QLabel;

namespace ui {
class TextVariable;
}

namespace app {

// A small always-on-top window that nudges the shared threshold text in 0.01
// steps. It edits the application's threshold text itself, so every step goes
// through the same watchers as typing in the control window. GUI thread only.
class ThresholdDebugWindow : public QWidget {
    Q_OBJECT
  public:
    // Builds and shows the window at once. A parent owns the window (it goes
    // with the control window) without placing it.
    explicit ThresholdDebugWindow(ui::TextVariable& threshold_var,
                                  std::function<void()> on_close_callback = {},
                                  QWidget* parent = nullptr);

    void adjust_threshold(double delta);
    void update_threshold_display();
    void on_close();

    QString label_text() const;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    ui::TextVariable& threshold_var_;
    std::function<void()> on_close_callback_;
    QLabel* threshold_label_ = nullptr;
    QMetaObject::Connection watcher_;
    bool closed_ = false;
};

// Keeps at most one tuning window: raises and focuses the open one, or opens a
// new one that clears `window` again when it closes.
void open_threshold_debug(QPointer<ThresholdDebugWindow>& window, ui::TextVariable& threshold_var,
                          QWidget* parent);

}  // namespace app
