#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace test_support {

// A program started with its standard output on a pipe. The destructor ends
// it with SIGTERM (SIGKILL when it does not go) and reaps it.
class ChildProcess {
  public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ChildProcess(ChildProcess&&) = delete;
    ChildProcess& operator=(ChildProcess&&) = delete;

    // Reads the output until the program closes it and waits for its exit, at
    // most timeout_ms in all; the exit status, or nothing on timeout.
    std::optional<int> wait_for_exit(int timeout_ms);
    const std::string& output() const { return output_; }

  private:
    void read_available();

    pid_t pid_ = -1;
    int output_fd_ = -1;
    std::string output_;
};

}  // namespace test_support
