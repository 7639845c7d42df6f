#pragma once

// A forked copy of the test process that runs one function and ends, for tests
// that kill a writer mid-write or run it with other rights (a program of its
// own is a ChildProcess, child_process.h). The child reports
// through a pipe; the parent reads the report after the child has ended.
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace test_support {

class ForkedCall {
  public:
    // Exit code of a child whose function threw.
    static constexpr int FAILED_EXIT_CODE = 99;

    // Runs body(report) in a new process; the process ends with the code that
    // body returns. report() appends text to what the parent reads.
    using Report = std::function<void(std::string_view)>;
    explicit ForkedCall(const std::function<int(const Report&)>& body) {
        int fds[2];
        if (::pipe(fds) != 0) {
            throw std::runtime_error("pipe failed");
        }
        pid_ = ::fork();
        if (pid_ < 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            throw std::runtime_error("fork failed");
        }
        if (pid_ == 0) {
            ::close(fds[0]);
            const int out = fds[1];
            const Report report = [out](std::string_view text) {
                while (!text.empty()) {
                    const ssize_t n = ::write(out, text.data(), text.size());
                    if (n < 0 && errno == EINTR) continue;
                    if (n <= 0) return;
                    text.remove_prefix(static_cast<std::size_t>(n));
                }
            };
            int code = FAILED_EXIT_CODE;
            try {
                code = body(report);
            } catch (...) {
            }
            // No exit handlers: the child shares the parent's test state.
            ::_exit(code);
        }
        ::close(fds[1]);
        read_fd_ = fds[0];
    }

    ~ForkedCall() {
        if (pid_ > 0 && !waited_) {
            ::kill(pid_, SIGKILL);
            wait();
        }
        if (read_fd_ >= 0) ::close(read_fd_);
    }
    ForkedCall(const ForkedCall&) = delete;
    ForkedCall& operator=(const ForkedCall&) = delete;

    void kill() const { ::kill(pid_, SIGKILL); }

    // Waits for the child's end and returns its waitpid status.
    int wait() {
        if (!waited_) {
            while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
            }
            waited_ = true;
        }
        return status_;
    }

    // Everything the child reported; waits for the child's end first.
    std::string report() {
        wait();
        std::string text;
        char buffer[512];
        for (;;) {
            const ssize_t n = ::read(read_fd_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
        return text;
    }

  private:
    pid_t pid_ = -1;
    int read_fd_ = -1;
    int status_ = 0;
    bool waited_ = false;
};

}  // namespace test_support
