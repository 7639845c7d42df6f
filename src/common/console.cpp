#include "common/console.h"

#include "platform/console_output.h"

namespace common {
namespace {

class StdoutConsole : public Console {
  public:
    void print_line(std::string_view line) override {
        const std::lock_guard lock(mutex_);
        platform::write_console_line(line);
    }

  private:
    std::mutex mutex_;
};

}  // namespace

Console& stdout_console() {
    static auto* const console = new StdoutConsole;  // immortal on purpose
    return *console;
}

std::shared_ptr<Console> shared_stdout_console() {
    return std::shared_ptr<Console>(&stdout_console(), [](Console*) {});
}

}  // namespace common
