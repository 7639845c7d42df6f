#pragma once

#include <QString>

namespace app {

inline constexpr const char* ICON_FILE_NAME = "favicon.ico";

// The icon file to use: "favicon.ico" in the working directory, else the one
// that the build and the Windows package put beside the executable. Empty when
// neither exists.
QString find_icon_file();

}  // namespace app
