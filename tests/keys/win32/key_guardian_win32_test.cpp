// The key guardian under Wine: a program ended by TerminateProcess (the
// Windows kill -9) between an injected key-down and its key-up; the guardian's
// key-up reaches the foreground window and the guardian ends. A program that
// ends normally leaves no guardian behind. This executable plays all three
// parts: the test, the program (with a program flag) and the guardian.

#include <gtest/gtest.h>

#include <windows.h>
// After windows.h, whose types it uses.
#include <tlhelp32.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "keys/key_guard.h"
#include "platform/input.h"
#include "test_windows.h"

namespace keys {
namespace {

using test_support::KeyEventType;

// The program pauses between its key-down and its key-up (where the kill
// lands), or presses and releases the key and ends.
constexpr std::string_view PAUSING_PROGRAM_FLAG = "--guarded-program-pausing";
constexpr std::string_view ENDING_PROGRAM_FLAG = "--guarded-program-ending";
constexpr std::uint8_t VK_Q = 'Q';
// A limit for a guardian that never ends, not a measure of speed.
constexpr DWORD GUARDIAN_END_LIMIT_MS = 60000;

void say_ready() {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "d", 1, &written, nullptr);
}

int run_guarded_program(std::string_view flag) {
    {
        std::shared_ptr<platform::GuardianChannel> guardian =
            platform::start_key_guardian({}, KEY_GUARDIAN_FLAG);
        const auto input = guard_input(platform::open_input(), guardian);
        input->keybd_event(VK_Q, 0, 0, platform::INJECTED_EVENT_MARKER);
        if (flag == PAUSING_PROGRAM_FLAG) {
            say_ready();
            Sleep(INFINITE);
        }
        input->keybd_event(VK_Q, 0, platform::KEY_FLAG_KEYUP, platform::INJECTED_EVENT_MARKER);
    }
    say_ready();
    return 0;
}

// A started copy of this executable in a program role; its output is read
// by the test.
class Program {
  public:
    explicit Program(std::string_view flag) {
        SECURITY_ATTRIBUTES inherit{};
        inherit.nLength = sizeof(inherit);
        inherit.bInheritHandle = TRUE;
        HANDLE write_end = nullptr;
        if (!CreatePipe(&output_, &write_end, &inherit, 0)) return;
        SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring command =
            L"\"" + std::wstring(self) + L"\" " + std::wstring(flag.begin(), flag.end());
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = write_end;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        PROCESS_INFORMATION started{};
        if (CreateProcessW(self, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                           &startup, &started)) {
            process_ = started.hProcess;
            id_ = started.dwProcessId;
            CloseHandle(started.hThread);
        }
        CloseHandle(write_end);
    }
    ~Program() {
        if (process_) {
            TerminateProcess(process_, 9);
            CloseHandle(process_);
        }
        if (output_) CloseHandle(output_);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool started() const { return process_ != nullptr; }
    DWORD id() const { return id_; }
    HANDLE handle() const { return process_; }

    bool read_ready() {
        char byte = 0;
        DWORD n = 0;
        return ReadFile(output_, &byte, 1, &n, nullptr) && n == 1 && byte == 'd';
    }

  private:
    HANDLE process_ = nullptr;
    HANDLE output_ = nullptr;
    DWORD id_ = 0;
};

// The id of a running process started by `parent`; 0 when there is none.
DWORD child_of(DWORD parent) {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    DWORD child = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && child == 0;
         more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ParentProcessID == parent && entry.th32ProcessID != parent) {
            child = entry.th32ProcessID;
        }
    }
    CloseHandle(snapshot);
    return child;
}

TEST(KeyGuardianWin32, TerminatedBetweenDownAndUpTheKeyGoesUpAndTheGuardianEnds) {
    test_support::TestWindows windows;
    windows.focus_window();
    Program program(PAUSING_PROGRAM_FLAG);
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.read_ready());
    ASSERT_TRUE(windows.wait_for_key(KeyEventType::Press, VK_Q));
    const DWORD guardian_id = child_of(program.id());
    ASSERT_NE(guardian_id, 0u) << "no guardian beside the program";
    const HANDLE guardian =
        OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, guardian_id);
    ASSERT_NE(guardian, nullptr);
    for (const auto& key : windows.received()) {
        EXPECT_FALSE(key.virtual_key == VK_Q && key.type == KeyEventType::Release)
            << "the key went up before the kill";
    }

    ASSERT_TRUE(TerminateProcess(program.handle(), 9));
    WaitForSingleObject(program.handle(), INFINITE);
    const auto killed = std::chrono::steady_clock::now();
    const bool released = windows.wait_for_key(KeyEventType::Release, VK_Q);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - killed);
    // A figure for the log; the condition is only that the key went up.
    std::printf("key up %lld ms after the kill\n", static_cast<long long>(took.count()));
    EXPECT_TRUE(released) << "no key-up after the program ended";

    ASSERT_EQ(WaitForSingleObject(guardian, GUARDIAN_END_LIMIT_MS), WAIT_OBJECT_0)
        << "the guardian is still running";
    DWORD guardian_exit = 1;
    GetExitCodeProcess(guardian, &guardian_exit);
    CloseHandle(guardian);
    EXPECT_EQ(guardian_exit, 0u) << "the guardian could not release every key";
}

TEST(KeyGuardianWin32, NormalEndReleasesItselfAndLeavesNoGuardian) {
    test_support::TestWindows windows;
    windows.focus_window();
    Program program(ENDING_PROGRAM_FLAG);
    ASSERT_TRUE(program.started());
    // Ready comes after the channel has waited for its guardian to end.
    ASSERT_TRUE(program.read_ready());
    EXPECT_EQ(child_of(program.id()), 0u) << "a guardian is left";
    EXPECT_TRUE(windows.wait_for_key(KeyEventType::Release, VK_Q));
    WaitForSingleObject(program.handle(), INFINITE);
    DWORD exit_code = 1;
    GetExitCodeProcess(program.handle(), &exit_code);
    EXPECT_EQ(exit_code, 0u);
}

}  // namespace
}  // namespace keys

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == keys::KEY_GUARDIAN_FLAG) {
        return keys::run_key_guardian();
    }
    if (argc == 2 && (std::string_view(argv[1]) == keys::PAUSING_PROGRAM_FLAG ||
                      std::string_view(argv[1]) == keys::ENDING_PROGRAM_FLAG)) {
        return keys::run_guarded_program(argv[1]);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
