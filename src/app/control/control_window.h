#pragma once

#include <functional>

#include <QCloseEvent>
#include <QWidget>

namespace app {

// The control window. A close request (title bar, WM_DELETE_WINDOW) is
// handed to the owner instead of closing at once, so that the closing sequence
// can stop detection and save first.
class ControlWindow : public QWidget {
    Q_OBJECT
  public:
    ControlWindow() { setObjectName(QStringLiteral("control_root")); }

    void set_close_request_handler(std::function<void()> handler) {
        on_close_request_ = std::move(handler);
    }

  protected:
    void closeEvent(QCloseEvent* event) override {
        if (on_close_request_) {
            event->ignore();
            on_close_request_();
        } else {
            event->accept();
        }
    }

  private:
    std::function<void()> on_close_request_;
};

}  // namespace app
