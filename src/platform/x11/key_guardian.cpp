/*
 * Starts a guardian process and sends it lines over a pipe that becomes its standard input. The
 * parent keeps the write end in a PipeChannel; read_guardian_line is the reading side and returns
 * nullopt at end of input. That end comes when the write end closes, either because the channel is
 * destroyed or because the parent process has ended.
 */
#include "platform/key_guardian.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <mutex>
#include <vector>

#include "platform/platform_error.h"

extern char** environ;

namespace platform {
namespace {

class PipeChannel final : public GuardianChannel {
  public:
    PipeChannel(int write_fd, pid_t guardian) : write_fd_(write_fd), guardian_(guardian) {}
    // Closes before waiting: a guardian that reads to end of input would otherwise never exit, and
    // waitpid would block for good.
    ~PipeChannel() override {
        ::close(write_fd_);
        int status = 0;
        while (::waitpid(guardian_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    PipeChannel(const PipeChannel&) = delete;
    PipeChannel& operator=(const PipeChannel&) = delete;

    void send_line(std::string_view line) override {
        std::string text(line);
        text += '\n';
        // Held for the whole line, so that lines from several threads cannot mix when a write is
        // split.
        std::lock_guard lock(mutex_);
        std::size_t written = 0;
        while (written < text.size()) {
            const ssize_t n = ::write(write_fd_, text.data() + written, text.size() - written);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;  // the guardian is gone
            written += static_cast<std::size_t>(n);
        }
    }

  private:
    std::mutex mutex_;
    int write_fd_;
    pid_t guardian_;
};

std::string own_executable() {
    std::vector<char> buffer(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) throw PlatformError("cannot find the program's own file");
    // readlink adds no terminator, so the length comes from n.
    return std::string(buffer.data(), static_cast<std::size_t>(n));
}

}  // namespace

std::unique_ptr<GuardianChannel> start_key_guardian(const std::string& executable,
                                                    std::string_view flag) {
    // A write to a guardian that has gone must not end the program.
    ::signal(SIGPIPE, SIG_IGN);
    const std::string path = executable.empty() ? own_executable() : executable;
    int fds[2];
    // O_CLOEXEC keeps the child from inheriting the write end, which would hold its own input open
    // for ever; the dup2 copy on standard input does not carry the flag.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throw PlatformError(std::string("cannot open the guardian's pipe: ") +
                            std::strerror(errno));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    // argv needs writable, terminated text, which a string_view does not promise.
    std::string flag_text(flag);
    char* argv[] = {const_cast<char*>(path.c_str()), flag_text.data(), nullptr};
    // Its own process group: a Ctrl+C in the console ends the program, not
    // the guardian that then releases its keys.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group whose id is the child's own pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    const int result = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    // posix_spawn returns the error number and does not report through errno.
    if (result != 0) {
        ::close(fds[1]);
        throw PlatformError("cannot start the key guardian " + path + ": " + std::strerror(result));
    }
    return std::make_unique<PipeChannel>(fds[1], pid);
}

std::optional<std::string> read_guardian_line() {
    std::string line;
    if (!std::getline(std::cin, line)) return std::nullopt;
    return line;
}

}  // namespace platform
