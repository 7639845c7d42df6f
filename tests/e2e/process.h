#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// A child program with its output in a file; killed and reaped by the
// destructor if it is still running.
class ChildProcess {
  public:
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 const std::filesystem::path& working_directory,
                 const std::filesystem::path& output_file);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The exit status once the program has ended; nothing while it runs.
    std::optional<int> poll();
    // Waits up to timeout_ms for the end; the exit status, or nothing.
    std::optional<int> wait_for(int timeout_ms);

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

std::string read_text(const std::filesystem::path& file);

}  // namespace e2e
