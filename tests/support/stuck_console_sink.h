#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "support/wait.h"

namespace test_support {

// A console sink that stays inside its first write until released, as a
// Windows console does while a selection is open in it.
class StuckConsoleSink {
  public:
    using Lines = std::vector<std::string>;

    common::QueuedConsole::Sink sink() {
        return [this](std::string_view line) {
            std::unique_lock lock(mutex_);
            entered_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return released_; });
            lines_.emplace_back(line);
        };
    }
    // True once a write is stuck inside the sink.
    bool wait_until_stuck() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, EVENT_TIMEOUT, [this] { return entered_; });
    }
    void release() {
        const std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    Lines lines() const {
        const std::lock_guard lock(mutex_);
        return lines_;
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool released_ = false;
    Lines lines_;
};

}  // namespace test_support
