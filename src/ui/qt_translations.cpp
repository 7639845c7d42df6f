/*
 * Looks for Qt's Chinese translation file folder by folder and installs the first one that loads,
 * so a copy beside the executable wins over Qt's own.
 */
#include "ui/qt_translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStringList>
#include <QTranslator>

namespace ui {

// Needs the application object to exist, because applicationDirPath() depends on it.
QStringList qt_translation_folders() {
    return {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

QString install_qt_translations(QCoreApplication& app) {
    const QString name = QString::fromLatin1(QT_TRANSLATION_FILE);
    for (const QString& folder : qt_translation_folders()) {
        const QString file = QDir(folder).filePath(name);
        if (!QFileInfo(file).isFile()) continue;
        auto* translator = new QTranslator(&app);  // lives as long as the application
        if (translator->load(file)) {
            QCoreApplication::installTranslator(translator);
            return file;
        }
        // The file exists but did not load: drop its translator now rather than at application
        // exit, and try the next folder.
        delete translator;
    }
    return {};
}

}  // namespace ui
