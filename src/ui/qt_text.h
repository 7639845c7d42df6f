#pragma once

#include <string>

#include <QString>

namespace ui {

// A UTF-8 text of the layers below (every std::string they hand up) as a
// QString.
inline QString q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

}  // namespace ui
