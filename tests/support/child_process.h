#pragma once

// A program the test starts and ends (a function in a forked copy of the test
// itself is a ForkedCall, forked_call.h).
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// The rights a child program runs with. Unprivileged gives up root's rights for
// those of the user "nobody" before the program starts (nothing changes when the
// test does not run as root), so that file permissions apply to it.
enum class ChildRights { Inherited, Unprivileged };

// Exit status of a child that could not give up root's rights.
inline constexpr int DROP_RIGHTS_FAILED = 125;

// Where the program runs and where its output goes.
struct ChildSetup {
    // Empty: the test's own working directory.
    std::filesystem::path working_directory;
    // Standard output and error go to this file; empty: standard output is
    // kept in output() (standard error stays the test's).
    std::filesystem::path output_file;
    ChildRights rights = ChildRights::Inherited;
};

// The destructor ends a program that still runs with SIGTERM (SIGKILL when it
// does not go within a few seconds) and reaps it.
class ChildProcess {
  public:
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 const ChildSetup& setup = {});
    // A program in `working_directory` with its output in `output_file`.
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 const std::filesystem::path& working_directory,
                 const std::filesystem::path& output_file,
                 ChildRights rights = ChildRights::Inherited)
        : ChildProcess(program, arguments, ChildSetup{working_directory, output_file, rights}) {}
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ChildProcess(ChildProcess&&) = delete;
    ChildProcess& operator=(ChildProcess&&) = delete;

    // Asks the program to end, as Ctrl+C does.
    void interrupt() const;

    // The exit status once the program has ended (128 + the signal's number
    // when a signal ended it); nothing while it runs.
    std::optional<int> poll();
    // Waits up to timeout_ms for the end, reading the kept output meanwhile;
    // the exit status, or nothing.
    std::optional<int> wait_for(int timeout_ms);

    // What the program wrote to its standard output so far (kept output only).
    const std::string& output() const { return output_; }

  private:
    // Reads what the pipe holds within timeout_ms; false when nothing came.
    bool read_available(int timeout_ms);

    pid_t pid_ = -1;
    int output_fd_ = -1;
    std::string output_;
    std::optional<int> status_;
};

// A whole file's bytes ("" when it cannot be read).
std::string read_text(const std::filesystem::path& file);

}  // namespace test_support
