// The console log under Wine: a console shows the Chinese text whatever its
// code page; a redirected standard output receives the UTF-8 bytes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/console_output.h"

namespace {

const char* const LINE_UTF8 = "使用键名 w 按下 字母 w ✓";
const wchar_t* const LINE_UTF16 = L"使用键名 w 按下 字母 w ✓";

// Standard output pointed at a file for the life of the object, both the C
// runtime's and the Win32 handle, as for a program started with `> file`.
class RedirectedStdout {
  public:
    explicit RedirectedStdout(const std::string& path) {
        std::fflush(stdout);
        saved_fd_ = _dup(_fileno(stdout));
        const int file = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0600);
        _dup2(file, _fileno(stdout));
        _close(file);
        _setmode(_fileno(stdout), _O_TEXT);  // as the C runtime opens it
        saved_handle_ = GetStdHandle(STD_OUTPUT_HANDLE);
        SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout))));
    }
    ~RedirectedStdout() {
        std::fflush(stdout);
        _dup2(saved_fd_, _fileno(stdout));
        _close(saved_fd_);
        SetStdHandle(STD_OUTPUT_HANDLE, saved_handle_);
    }
    RedirectedStdout(const RedirectedStdout&) = delete;
    RedirectedStdout& operator=(const RedirectedStdout&) = delete;

  private:
    int saved_fd_ = -1;
    HANDLE saved_handle_ = nullptr;
};

TEST(ConsoleOutput, RedirectedOutputGetsTheUtf8Bytes) {
    const std::string path = "console_output_test.txt";
    {
        RedirectedStdout redirected(path);
        platform::write_console_line(LINE_UTF8);
    }
    std::ifstream file(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    // The C runtime's text mode ends the line the Windows way.
    EXPECT_EQ(bytes, std::string(LINE_UTF8) + "\r\n");
    file.close();
    std::remove(path.c_str());
}

TEST(ConsoleOutput, ConsoleShowsTheChineseTextWhateverItsCodePage) {
    // A console of its own (a test run has its output redirected; Wine may
    // have attached a pseudo console without a screen buffer).
    if (GetConsoleWindow() == nullptr) {
        FreeConsole();
        if (AllocConsole() == 0) GTEST_SKIP() << "no console here (error " << GetLastError() << ")";
    }
    const HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(console, INVALID_HANDLE_VALUE);
    // The code page of a Chinese or Western system; neither can show the text
    // from UTF-8 bytes.
    SetConsoleOutputCP(437);
    CONSOLE_SCREEN_BUFFER_INFO before{};
    ASSERT_NE(GetConsoleScreenBufferInfo(console, &before), 0);

    const HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, console);
    platform::write_console_line(LINE_UTF8);
    SetStdHandle(STD_OUTPUT_HANDLE, saved);

    const std::wstring expected = LINE_UTF16;
    std::wstring shown(expected.size() + 4, L'\0');
    DWORD read = 0;
    const COORD line_start{0, before.dwCursorPosition.Y};
    ASSERT_NE(ReadConsoleOutputCharacterW(console, shown.data(), static_cast<DWORD>(shown.size()),
                                          line_start, &read),
              0);
    shown.resize(read);
    // Wide characters may take two cells, which some consoles fill twice.
    std::wstring text;
    for (const wchar_t c : shown) {
        if (text.empty() || c != text.back() || c < 0x2E80) text += c;
    }
    EXPECT_EQ(text.substr(0, expected.size()), expected);
    CONSOLE_SCREEN_BUFFER_INFO after{};
    ASSERT_NE(GetConsoleScreenBufferInfo(console, &after), 0);
    EXPECT_EQ(after.dwCursorPosition.X, 0) << "the line was not ended";
    CloseHandle(console);
}

}  // namespace
