// Detection of a foreground window whose process runs at a higher integrity
// level (Windows drops our injected keys for it without an error), under Wine:
// a process started elevated ("runas", requireAdministrator) takes the
// foreground.
#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>

#include <filesystem>
#include <string>

#include "platform/foreground.h"
#include "support/wait.h"
#include "test_windows.h"

namespace {

using platform::ForegroundAccess;

std::wstring wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// A helper program beside this test program.
std::wstring beside_me(const wchar_t* name) {
    wchar_t own[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    return (std::filesystem::path(own).parent_path() / name).wstring();
}

// Runs foreground_probe.exe with the limited (medium integrity) token linked
// to this process's token; its exit code, or an error number above 1.
DWORD run_probe_with_limited_token() {
    HANDLE own = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE, &own) == 0) {
        return 1000 + GetLastError();
    }
    TOKEN_LINKED_TOKEN linked{};
    DWORD size = 0;
    const BOOL got = GetTokenInformation(own, TokenLinkedToken, &linked, sizeof(linked), &size);
    CloseHandle(own);
    if (got == 0) return 2000 + GetLastError();
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    std::wstring command = L"\"" + beside_me(L"foreground_probe.exe") + L"\"";
    const BOOL started =
        CreateProcessAsUserW(linked.LinkedToken, nullptr, command.data(), nullptr, nullptr, FALSE,
                             0, nullptr, nullptr, &startup, &process);
    CloseHandle(linked.LinkedToken);
    if (started == 0) return 3000 + GetLastError();
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exit_code = 0;
    GetExitCodeProcess(process.hProcess, &exit_code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return exit_code;
}

TEST(ForegroundAccess, OwnWindowIsReachable) {
    test_support::TestWindows windows;
    windows.focus_window();
    EXPECT_EQ(platform::foreground_access(), ForegroundAccess::Reachable);
}

TEST(ForegroundAccess, ElevatedProcessInFrontIsReported) {
    const std::string ready = "elevated_window.ready";
    std::filesystem::remove(ready);
    SHELLEXECUTEINFOW run{};
    run.cbSize = sizeof(run);
    run.fMask = SEE_MASK_NOCLOSEPROCESS;
    run.lpVerb = L"runas";
    const std::wstring program = beside_me(L"elevated_window.exe");
    run.lpFile = program.c_str();
    const std::wstring arguments = wide(ready);
    run.lpParameters = arguments.c_str();
    run.nShow = SW_SHOW;
    ASSERT_NE(ShellExecuteExW(&run), 0) << "error " << GetLastError();
    ASSERT_NE(run.hProcess, nullptr);
    const bool in_front = test_support::wait_until([&] { return std::filesystem::exists(ready); });
    // This process may run elevated itself (Wine runs programs as an
    // administrator): the probe runs with the limited token linked to it, as
    // the tool runs when started normally.
    const DWORD probe_exit = run_probe_with_limited_token();
    TerminateProcess(run.hProcess, 0);
    WaitForSingleObject(run.hProcess, INFINITE);
    CloseHandle(run.hProcess);
    std::filesystem::remove(ready);
    ASSERT_TRUE(in_front) << "the elevated window never came to the front";
    EXPECT_EQ(probe_exit, 1u) << "the elevated foreground process was not reported";
}

}  // namespace
