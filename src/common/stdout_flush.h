#pragma once

#include <chrono>

namespace common {

// Waits until what was printed through stdout_console() is written (for
// readers of standard output, such as tests that capture it); false when the
// time ran out.
bool flush_stdout_console(std::chrono::milliseconds timeout);

}  // namespace common
