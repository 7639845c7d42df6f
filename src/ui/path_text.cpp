/*
 * Both directions go through UTF-16, QString's own encoding, so no narrow code page is involved.
 */
#include "ui/path_text.h"

namespace ui {

std::filesystem::path to_path(const QString& text) {
    return std::filesystem::path(text.toStdU16String());
}

QString to_qstring(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.u16string());
}

}  // namespace ui
