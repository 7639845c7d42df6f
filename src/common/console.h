#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// The program's log: one line per event on standard output. Lines come from
// many threads; each line is written whole.
class Console {
  public:
    virtual ~Console() = default;
    virtual void print_line(std::string_view line) = 0;
};

// Standard output, flushed after every line. It is never destroyed, so
// background threads that outlive main (key blocks) may still print.
Console& stdout_console();
std::shared_ptr<Console> shared_stdout_console();

// Keeps the lines for tests.
class RecordingConsole : public Console {
  public:
    void print_line(std::string_view line) override {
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

}  // namespace common
