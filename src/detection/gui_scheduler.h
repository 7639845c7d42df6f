#pragma once

#include <chrono>
#include <functional>

namespace detection {

// Runs work later on the GUI thread. Called on the GUI thread only. A task with
// no delay is queued behind every call already posted to the view, so it sees
// their effects; a delayed task is a GUI-thread timer (never a sleep).
class GuiScheduler {
  public:
    virtual ~GuiScheduler() = default;
    virtual void schedule(std::chrono::milliseconds delay, std::function<void()> task) = 0;
};

}  // namespace detection
