#pragma once

#include <filesystem>

#include <QString>

namespace ui {

// Lossless conversions between Qt's text and file system paths, so that paths
// with any characters (Chinese folder and file names) survive on every OS.
std::filesystem::path to_path(const QString& text);
QString to_qstring(const std::filesystem::path& path);

}  // namespace ui
