#pragma once

#include <iostream>
#include <string_view>

namespace template_scaler {

// One line of the utility's console log (standard output, UTF-8).
inline void print_line(std::string_view line) {
    std::cout << line << std::endl;
}

}  // namespace template_scaler
