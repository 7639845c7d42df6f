#include "common/console.h"

#include <cstdio>

namespace common {
namespace {

class StdoutConsole : public Console {
  public:
    void print_line(std::string_view line) override {
        const std::lock_guard lock(mutex_);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }

  private:
    std::mutex mutex_;
};

}  // namespace

Console& stdout_console() {
    static StdoutConsole console;
    return console;
}

}  // namespace common
