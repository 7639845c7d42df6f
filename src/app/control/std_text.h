#pragma once

#include <string>
#include <string_view>

#include <QString>

namespace app::std_text {

// The state keeps QStrings for the widgets; settings and detection take UTF-8.
inline std::string to_std(const QString& text) {
    return text.toStdString();
}
inline QString to_q(const std::string& text) {
    return QString::fromStdString(text);
}
// A name of the tables below (a resolution's "1k"), UTF-8 as well.
inline QString name_to_q(std::string_view name) {
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace app::std_text
