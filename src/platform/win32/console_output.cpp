#include "platform/console_output.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace platform {
namespace {

std::wstring utf16_line(std::string_view utf8_line) {
    std::wstring text;
    if (!utf8_line.empty()) {
        const int size = static_cast<int>(utf8_line.size());
        const int length = MultiByteToWideChar(CP_UTF8, 0, utf8_line.data(), size, nullptr, 0);
        text.resize(static_cast<std::size_t>(length));
        MultiByteToWideChar(CP_UTF8, 0, utf8_line.data(), size, text.data(), length);
    }
    text += L"\r\n";
    return text;
}

// A click into a console with QuickEdit on starts a selection, and every write
// then blocks until the selection ends. The program's console is for reading
// only, so selection by click is switched off.
void switch_off_quick_edit() {
    constexpr DWORD quick_edit = 0x0040;      // ENABLE_QUICK_EDIT_MODE
    constexpr DWORD extended_flags = 0x0080;  // ENABLE_EXTENDED_FLAGS
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (in == nullptr || in == INVALID_HANDLE_VALUE || GetConsoleMode(in, &mode) == 0) return;
    SetConsoleMode(in, (mode & ~quick_edit) | extended_flags);
}

}  // namespace

void write_console_line(std::string_view utf8_line) {
    static const bool quick_edit_off = (switch_off_quick_edit(), true);
    (void)quick_edit_off;
    // A console converts narrow output with its own code page (GBK or 437 on
    // most players' systems), so it is given the text as UTF-16.
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (out != nullptr && out != INVALID_HANDLE_VALUE && GetConsoleMode(out, &mode) != 0) {
        std::fflush(stdout);  // keeps the order with anything written through stdio
        const std::wstring text = utf16_line(utf8_line);
        DWORD written = 0;
        if (WriteConsoleW(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) !=
            0) {
            return;
        }
    }
    std::fwrite(utf8_line.data(), 1, utf8_line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace platform
