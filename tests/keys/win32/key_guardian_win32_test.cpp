// The key guardian under Wine: a program ended by TerminateProcess (the
// Windows kill -9) between an injected key-down and its key-up; the guardian's
// key-up reaches the foreground window. This executable plays all three
// parts: the test, the program (with PROGRAM_FLAG) and the guardian.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <string_view>

#include "keys/key_guard.h"
#include "platform/input.h"
#include "test_windows.h"

namespace keys {
namespace {

using test_support::KeyEventType;

constexpr std::string_view PROGRAM_FLAG = "--guarded-program";
constexpr std::uint8_t VK_Q = 'Q';

// The program: presses Q through the guard, says so on its output, then
// pauses where its key-up would come.
int run_guarded_program() {
    std::shared_ptr<platform::GuardianChannel> guardian =
        platform::start_key_guardian({}, KEY_GUARDIAN_FLAG);
    const auto input = guard_input(platform::open_input(), guardian);
    input->keybd_event(VK_Q, 0, 0, platform::INJECTED_EVENT_MARKER);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "d", 1, &written, nullptr);
    Sleep(INFINITE);
    return 0;
}

TEST(KeyGuardianWin32, TerminatedBetweenDownAndUpTheKeyGoesUp) {
    test_support::TestWindows windows;
    windows.focus_window();

    SECURITY_ATTRIBUTES inherit{};
    inherit.nLength = sizeof(inherit);
    inherit.bInheritHandle = TRUE;
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    ASSERT_TRUE(CreatePipe(&read_end, &write_end, &inherit, 0));
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --guarded-program";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write_end;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION program{};
    ASSERT_TRUE(CreateProcessW(self, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                               &startup, &program));
    CloseHandle(write_end);
    char byte = 0;
    DWORD n = 0;
    ASSERT_TRUE(ReadFile(read_end, &byte, 1, &n, nullptr) && n == 1);
    CloseHandle(read_end);
    EXPECT_TRUE(windows.wait_for_key(KeyEventType::Press, VK_Q));

    TerminateProcess(program.hProcess, 9);
    WaitForSingleObject(program.hProcess, INFINITE);
    CloseHandle(program.hProcess);
    CloseHandle(program.hThread);
    EXPECT_TRUE(windows.wait_for_key(KeyEventType::Release, VK_Q))
        << "no key-up after the program ended";
}

}  // namespace
}  // namespace keys

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == keys::KEY_GUARDIAN_FLAG) {
        return keys::run_key_guardian();
    }
    if (argc == 2 && std::string_view(argv[1]) == keys::PROGRAM_FLAG) {
        return keys::run_guarded_program();
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
