#pragma once

#include <string>

#include <QString>

namespace app::std_text {

// The state keeps QStrings for the widgets; settings and detection take UTF-8.
inline std::string to_std(const QString& text) {
    return text.toStdString();
}
inline QString to_q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace app::std_text
