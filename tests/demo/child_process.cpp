/*
 * Runs a program with its standard output on a pipe, gathers what it writes and collects its exit
 * status. The constructor spawns it and keeps the read end; wait_for_exit drains that end through
 * read_available before it asks for the status. A value of -1 in output_fd_ or pid_ marks that
 * part as finished, which the destructor uses to decide what is left to close, signal and reap.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace test_support {
namespace {

constexpr int READ_CHUNK_BYTES = 4096;
constexpr int POLL_SLICE_MS = 20;
constexpr auto TERMINATE_GRACE = std::chrono::seconds(5);

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args) {
    std::array<int, 2> pipe_fds{};
    // O_CLOEXEC keeps both pipe ends out of the started program; the copy that dup2 makes on
    // standard output does not carry the flag and stays open.
    if (pipe2(pipe_fds.data(), O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    std::vector<std::string> argv_text{program};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers refer into argv_text, so it must not grow after this.
    for (auto& text : argv_text) argv.push_back(text.data());
    argv.push_back(nullptr);
    const int error = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held a write end, reading would never reach end of file.
    close(pipe_fds[1]);
    if (error != 0) {
        close(pipe_fds[0]);
        throw std::runtime_error("cannot start " + program);
    }
    output_fd_ = pipe_fds[0];
}

ChildProcess::~ChildProcess() {
    if (output_fd_ >= 0) close(output_fd_);
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + TERMINATE_GRACE;
    while (waitpid(pid_, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(POLL_SLICE_MS));
    }
}

void ChildProcess::read_available() {
    pollfd fd{output_fd_, POLLIN, 0};
    // A short slice lets the caller check its deadline again. A closed pipe also wakes poll, and
    // read then returns 0.
    if (poll(&fd, 1, POLL_SLICE_MS) <= 0) return;
    std::array<char, READ_CHUNK_BYTES> buffer{};
    const ssize_t count = read(output_fd_, buffer.data(), buffer.size());
    if (count > 0) {
        output_.append(buffer.data(), static_cast<std::size_t>(count));
    } else {
        close(output_fd_);
        output_fd_ = -1;
    }
}

std::optional<int> ChildProcess::wait_for_exit(int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (output_fd_ >= 0 && std::chrono::steady_clock::now() < deadline) read_available();
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // Already reaped: the destructor must not signal this id, which the system may reuse.
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(POLL_SLICE_MS));
    }
    return std::nullopt;
}

}  // namespace test_support
