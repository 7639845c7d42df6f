/*
 * Runs a task through the context object's event loop, queued directly for a delay of zero or
 * less, otherwise by single-shot timer.
 */
#include "ui/detection/qt_gui_scheduler.h"

#include <QMetaObject>
#include <QTimer>

namespace detection {

void QtGuiScheduler::schedule(std::chrono::milliseconds delay, std::function<void()> task) {
    if (context_.isNull()) return;
    if (delay.count() <= 0) {
        QMetaObject::invokeMethod(context_.data(), std::move(task), Qt::QueuedConnection);
        return;
    }
    QTimer::singleShot(delay, context_.data(), std::move(task));
}

}  // namespace detection
