#include "xvfb_server.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "support/wait.h"

namespace test_support {

XvfbServer::XvfbServer(const std::string& screen_geometry, DamageExtension damage) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        close(fds[0]);
        // The server must not outlive a test that dies (an X error exits the
        // process) nor hold on to the test's output, or the test run hangs.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int null_fd = open("/dev/null", O_RDWR);
        dup2(null_fd, STDIN_FILENO);
        dup2(null_fd, STDOUT_FILENO);
        dup2(null_fd, STDERR_FILENO);
        const std::string fd = std::to_string(fds[1]);
        if (damage == DamageExtension::Missing) {
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0",
                   screen_geometry.c_str(), "-noreset", "-nolisten", "tcp", "-extension", "DAMAGE",
                   static_cast<char*>(nullptr));
        } else {
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0",
                   screen_geometry.c_str(), "-noreset", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
        }
        _exit(127);
    }
    close(fds[1]);
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) throw std::runtime_error("Xvfb did not start");
    display_name_ = ":" + number;
}

XvfbServer::~XvfbServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

ScopedDisplay::ScopedDisplay(const std::string& display_name) {
    if (const char* current = std::getenv("DISPLAY")) previous_ = current;
    setenv("DISPLAY", display_name.c_str(), 1);
}

ScopedDisplay::~ScopedDisplay() {
    if (previous_) {
        setenv("DISPLAY", previous_->c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
}

}  // namespace test_support
