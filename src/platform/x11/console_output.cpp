/*
 * Writes a line and its newline to stdout, flushing so it appears at once.
 */
#include "platform/console_output.h"

#include <cstdio>

namespace platform {

void write_console_line(std::string_view utf8_line) {
    std::fwrite(utf8_line.data(), 1, utf8_line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace platform
