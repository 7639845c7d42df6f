#pragma once

#include <string_view>

namespace platform {

// Writes one line of the program's log (UTF-8, without its line end) to
// standard output and flushes it. Where standard output is a Windows console
// the text goes out as UTF-16, so that Chinese reads right whatever the
// console's code page; a redirected standard output (file, pipe) and every
// other system get the UTF-8 bytes unchanged. Callers serialise the lines.
// On Windows the first call switches QuickEdit off for the program's console,
// so that a click into it cannot freeze the writes.
void write_console_line(std::string_view utf8_line);

}  // namespace platform
