/*
 * Starts a program with fork and exec, captures its standard output through a pipe or sends its
 * output to a file, and reaps it. The constructor leaves the parent with the child's pid and, for
 * kept output, the read end of the pipe. wait_for then alternates between checking for the end and
 * reading. A child that fails before its program runs reports this as exit status 125 (rights),
 * 126 (directory) or 127 (exec).
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace test_support {
namespace {

constexpr uid_t NOBODY_ID = 65534;
constexpr int READ_CHUNK_BYTES = 4096;
constexpr int POLL_SLICE_MS = 20;
constexpr auto TERMINATE_GRACE = std::chrono::seconds(5);

// The user id changes last, because setgroups and setgid need the rights that setuid gives away.
// Without root there is nothing to drop, which counts as success.
bool drop_root_rights() {
    if (::geteuid() != 0) return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(NOBODY_ID) == 0 && ::setuid(NOBODY_ID) == 0;
}

}  // namespace

ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments, const ChildSetup& setup) {
    std::vector<std::string> args = {program.string()};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into args, which must not grow after this. Both vectors are built before
    // the fork, since the child may not allocate.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const bool keep_output = setup.output_file.empty();
    std::array<int, 2> pipe_fds{-1, -1};
    // O_CLOEXEC closes both original ends at exec; the copy that dup2 puts on standard output
    // lacks the flag and survives.
    if (keep_output && ::pipe2(pipe_fds.data(), O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    pid_ = ::fork();
    if (pid_ < 0) {
        if (keep_output) {
            ::close(pipe_fds[0]);
            ::close(pipe_fds[1]);
        }
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        // Only async-signal-safe calls from here on.
        if (keep_output) {
            ::dup2(pipe_fds[1], STDOUT_FILENO);
        } else {
            // Opened before rights are dropped and before chdir, so the test's own rights apply
            // and a relative path starts from the test's directory.
            const int out = ::open(setup.output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out >= 0) {
                ::dup2(out, STDOUT_FILENO);
                ::dup2(out, STDERR_FILENO);
            }
        }
        if (setup.rights == ChildRights::Unprivileged && !drop_root_rights()) {
            ::_exit(DROP_RIGHTS_FAILED);
        }
        if (!setup.working_directory.empty() && ::chdir(setup.working_directory.c_str()) != 0) {
            ::_exit(126);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // While the parent held a write end itself, read would never report the end of the output.
    if (keep_output) {
        ::close(pipe_fds[1]);
        output_fd_ = pipe_fds[0];
    }
}

ChildProcess::~ChildProcess() {
    if (output_fd_ >= 0) ::close(output_fd_);
    if (pid_ <= 0 || poll()) return;
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + TERMINATE_GRACE;
    while (!poll()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(POLL_SLICE_MS));
    }
}

void ChildProcess::interrupt() const {
    if (pid_ > 0 && !status_) ::kill(pid_, SIGINT);
}

std::optional<int> ChildProcess::poll() {
    // waitpid can reap a child just once, so the first status is kept and returned from then on.
    // An end by SIGTERM, number 15, gives 143.
    if (status_ || pid_ < 0) return status_;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return status_;
}

bool ChildProcess::read_available(int timeout_ms) {
    pollfd fd{output_fd_, POLLIN, 0};
    if (::poll(&fd, 1, timeout_ms) <= 0) return false;
    std::array<char, READ_CHUNK_BYTES> buffer{};
    const ssize_t count = ::read(output_fd_, buffer.data(), buffer.size());
    // A count of 0 is the end of the output; the descriptor set to -1 then stops the drain loop in
    // wait_for, although this call returns true.
    if (count > 0) {
        output_.append(buffer.data(), static_cast<std::size_t>(count));
    } else {
        ::close(output_fd_);
        output_fd_ = -1;
    }
    return true;
}

std::optional<int> ChildProcess::wait_for(int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // Reading during the wait keeps a full pipe from blocking the child. poll comes first, so a
    // timeout of 0 still checks once.
    while (!poll() && std::chrono::steady_clock::now() < deadline) {
        if (output_fd_ >= 0) {
            read_available(POLL_SLICE_MS);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(POLL_SLICE_MS));
        }
    }
    // What the program wrote just before it ended (a program it started may
    // still hold the pipe open: only what is there now).
    while (status_ && output_fd_ >= 0 && read_available(0)) {
    }
    return status_;
}

std::string read_text(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace test_support
