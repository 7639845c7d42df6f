#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"

namespace test_support {

// A console that keeps its lines for the test to read.
class RecordingConsole : public common::Console {
  public:
    std::vector<std::string> lines() const {
        const std::lock_guard lock(mutex_);
        return lines_;
    }

  protected:
    void write_line(std::string_view line) override {
        const std::lock_guard lock(mutex_);
        lines_.emplace_back(line);
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace test_support
