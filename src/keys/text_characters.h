#pragma once

#include <string_view>
#include <vector>

namespace keys {

// The characters of a UTF-8 text, each as the bytes that encode it. A byte that
// starts no valid sequence stands alone.
std::vector<std::string_view> split_characters(std::string_view text);

}  // namespace keys
