#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// The rights a child program runs with. Unprivileged gives up root's rights for
// those of the user "nobody" before the program starts (nothing changes when the
// test does not run as root), so that file permissions apply to it.
enum class ChildRights { Inherited, Unprivileged };

// Exit status of a child that could not give up root's rights.
inline constexpr int DROP_RIGHTS_FAILED = 125;

// A child program with its output in a file; killed and reaped by the
// destructor if it is still running.
class ChildProcess {
  public:
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 const std::filesystem::path& working_directory,
                 const std::filesystem::path& output_file,
                 ChildRights rights = ChildRights::Inherited);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Asks the program to end, as Ctrl+C does.
    void interrupt() const;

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
