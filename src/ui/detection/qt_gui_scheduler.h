#pragma once

#include <QObject>
#include <QPointer>

#include "detection/gui_scheduler.h"

namespace detection {

// GUI-thread timers on Qt. A task without delay is posted (queued) to the
// context object, behind every call that the detection view posted before it; a
// delayed task is a single-shot timer. Tasks die with the context object.
class QtGuiScheduler final : public GuiScheduler {
  public:
    explicit QtGuiScheduler(QObject& context) : context_(&context) {}
    void schedule(std::chrono::milliseconds delay, std::function<void()> task) override;

  private:
    QPointer<QObject> context_;
};

}  // namespace detection
