#pragma once

#include <string_view>

#include "common/console.h"

namespace template_scaler {

// One line of the utility's console log (standard output, UTF-8; UTF-16 on a
// Windows console).
inline void print_line(std::string_view line) {
    common::stdout_console().print_line(line);
}

}  // namespace template_scaler
