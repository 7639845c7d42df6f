#include "ui/gui_thread.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace ui {

bool post_to_gui_thread(std::function<void()> work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        return false;
    }
    // The application object lives on the GUI thread, so a queued call with it
    // as context runs there.
    return QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

}  // namespace ui
