/*
 * Tries two places in order; the first hit is returned as a relative name, valid while the working
 * directory stays the same.
 */
#include "app/icon_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace app {

QString find_icon_file() {
    const QString name = QString::fromLatin1(ICON_FILE_NAME);
    if (QFileInfo(name).isFile()) return name;
    // applicationDirPath needs an application object.
    if (QCoreApplication::instance() != nullptr) {
        const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(name);
        if (QFileInfo(beside).isFile()) return beside;
    }
    return {};
}

}  // namespace app
