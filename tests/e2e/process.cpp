/*
 * Runs a program as a child with its output sent to a file and keeps track of its end. The
 * constructor forks and execs, poll reaps the child without blocking and stores its status, and
 * wait_for and the destructor build on poll. Once a status is stored, later polls return it and do
 * not wait on the pid again.
 */
#include "process.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace e2e {
namespace {

constexpr uid_t NOBODY_ID = 65534;

bool drop_root_rights() {
    if (::geteuid() != 0) return true;
    // Groups go before the user id: after setuid the process no longer has the right to change
    // them.
    return ::setgroups(0, nullptr) == 0 && ::setgid(NOBODY_ID) == 0 && ::setuid(NOBODY_ID) == 0;
}

}  // namespace

ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments,
                           const std::filesystem::path& working_directory,
                           const std::filesystem::path& output_file, ChildRights rights) {
    std::vector<std::string> args = {program.string()};
    args.insert(args.end(), arguments.begin(), arguments.end());
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // Opened before root's rights are dropped, so an unprivileged child can still log to a
        // folder it may not write.
        const int out = ::open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
        }
        // _exit skips the exit handlers and stdio buffers copied from the parent by fork.
        if (rights == ChildRights::Unprivileged && !drop_root_rights()) _exit(DROP_RIGHTS_FAILED);
        if (chdir(working_directory.c_str()) != 0) _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
}

ChildProcess::~ChildProcess() {
    if (!poll()) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

void ChildProcess::interrupt() const {
    if (pid_ > 0) kill(pid_, SIGINT);
}

std::optional<int> ChildProcess::poll() {
    if (status_ || pid_ < 0) return status_;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        // A death by signal maps above 128: SIGKILL, signal 9, gives 137.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return status_;
}

std::optional<int> ChildProcess::wait_for(int timeout_ms) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // poll comes before the clock, so a timeout of 0 still checks once.
    while (!poll() && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return status_;
}

std::string read_text(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace e2e
