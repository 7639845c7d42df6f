#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace ui {

// Windows that belong with the control window but must not be owned by it: an
// owned window on Windows is hidden whenever its owner is minimized, which is
// exactly when the player is in the game. Such a window is made without a
// parent, and this ties its life to the owner: it is deleted (if it still
// exists) when the owner is.
inline void delete_with(QObject* owner, QWidget* window) {
    class Lifetime final : public QObject {
      public:
        Lifetime(QObject* owner, QWidget* window) : QObject(owner), window_(window) {}
        ~Lifetime() override { delete window_.data(); }
        Lifetime(const Lifetime&) = delete;
        Lifetime& operator=(const Lifetime&) = delete;
        Lifetime(Lifetime&&) = delete;
        Lifetime& operator=(Lifetime&&) = delete;

      private:
        QPointer<QWidget> window_;
    };
    if (owner != nullptr && window != nullptr) new Lifetime(owner, window);
}

}  // namespace ui
