#pragma once

// The key guardian's end of the key guard's channel, in memory: the lines the
// program sent, kept in order. Lets a test open the keyboard exactly as the
// program does (with the key guard in the path) without a second process.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_guardian.h"

namespace test_support {

class GuardianLines final : public platform::GuardianChannel {
  public:
    void send_line(std::string_view line) override {
        const std::lock_guard lock(mutex_);
        lines_.emplace_back(line);
    }
    std::vector<std::string> lines() const {
        const std::lock_guard lock(mutex_);
        return lines_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace test_support
