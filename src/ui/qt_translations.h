#pragma once

#include <QString>

class QCoreApplication;

namespace ui {

inline constexpr const char* QT_TRANSLATION_FILE = "qtbase_zh_CN.qm";

// Where Qt's own Chinese texts (standard buttons, file dialogs) are looked
// for, in order: "translations" beside the executable (the Windows package),
// then Qt's own translations folder (on Debian the qt6-translations-l10n
// package).
QStringList qt_translation_folders();

// Installs the first qtbase_zh_CN.qm found in those folders into `app`.
// Returns the file loaded, or an empty text when none could be (the dialogs
// then keep Qt's English texts).
QString install_qt_translations(QCoreApplication& app);

}  // namespace ui
