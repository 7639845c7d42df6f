// The key guardian against a real X server: a program killed between an
// injected key-down and its key-up leaves the key down for a moment only; a
// program that ends normally leaves no guardian behind. This binary is its own
// guardian when started with the guardian flag, as the program is.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

#include "keys/key_guard.h"
#include "platform/input.h"
#include "support/forked_call.h"
#include "support/x_key_state.h"

namespace keys {
namespace {

using test_support::ForkedCall;

constexpr std::uint8_t VK_Q = 0x51;
constexpr int PAUSE_FOREVER_S = 3600;
constexpr auto RELEASE_WAIT_LIMIT = std::chrono::seconds(10);

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

bool q_down(Display* display) {
    return test_support::key_down(display, XK_q);
}

// Reads one byte the child writes when its key is down.
bool wait_for_byte(int fd) {
    char byte = 0;
    for (;;) {
        const ssize_t n = ::read(fd, &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        return n == 1;
    }
}

TEST(KeyGuardianX11, KilledBetweenDownAndUpTheKeyGoesUp) {
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    ASSERT_TRUE(display);
    ASSERT_FALSE(q_down(display.get()));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    ForkedCall program([&](const ForkedCall::Report&) {
        ::close(ready[0]);
        std::shared_ptr<platform::GuardianChannel> guardian =
            platform::start_key_guardian({}, KEY_GUARDIAN_FLAG);
        const auto input = guard_input(platform::open_input(), guardian);
        input->keybd_event(VK_Q, 0, 0, platform::INJECTED_EVENT_MARKER);
        ::write(ready[1], "d", 1);
        // The pause between the key-down and its key-up, where the kill lands.
        std::this_thread::sleep_for(std::chrono::seconds(PAUSE_FOREVER_S));
        return 0;
    });
    ::close(ready[1]);
    ASSERT_TRUE(wait_for_byte(ready[0]));
    ::close(ready[0]);
    EXPECT_TRUE(q_down(display.get()));

    program.kill();
    program.wait();
    const auto killed = std::chrono::steady_clock::now();
    bool up = false;
    while (!(up = !q_down(display.get())) &&
           std::chrono::steady_clock::now() - killed < RELEASE_WAIT_LIMIT) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - killed);
    // A figure for the log; the condition is only that the key went up.
    std::printf("key up %lld ms after the kill\n", static_cast<long long>(took.count()));
    EXPECT_TRUE(up) << "the key is still down";
}

TEST(KeyGuardianX11, NormalEndReleasesItselfAndLeavesNoGuardian) {
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    ASSERT_TRUE(display);
    ForkedCall program([&](const ForkedCall::Report& report) {
        {
            std::shared_ptr<platform::GuardianChannel> guardian =
                platform::start_key_guardian({}, KEY_GUARDIAN_FLAG);
            const auto input = guard_input(platform::open_input(), guardian);
            input->keybd_event(VK_Q, 0, 0, platform::INJECTED_EVENT_MARKER);
            input->keybd_event(VK_Q, 0, platform::KEY_FLAG_KEYUP, platform::INJECTED_EVENT_MARKER);
        }
        // The channel waited for its guardian: no child process is left.
        const pid_t left = ::waitpid(-1, nullptr, WNOHANG);
        report(left < 0 && errno == ECHILD ? "none" : "guardian left");
        return 0;
    });
    EXPECT_EQ(program.report(), "none");
    EXPECT_EQ(WEXITSTATUS(program.wait()), 0);
    EXPECT_FALSE(q_down(display.get()));
}

}  // namespace
}  // namespace keys

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == keys::KEY_GUARDIAN_FLAG) {
        return keys::run_key_guardian();
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
