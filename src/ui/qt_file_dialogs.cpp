/*
 * Runs a fresh modal QFileDialog for each request and turns its outcome into an optional path.
 * Both requests share the filter conversion and the reading of the result; they differ in the
 * accept mode, the file mode and the save dialog's proposed name and suffix.
 */
#include "ui/qt_file_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>

namespace ui {
namespace {

QStringList name_filters(const std::vector<FileFilter>& filters) {
    QStringList list;
    for (const FileFilter& filter : filters) {
        list << to_name_filter(filter);
    }
    return list;
}

// Nothing when the user cancels or no file is selected, otherwise the first selected file.
std::optional<QString> chosen(const QFileDialog& dialog, int result) {
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

}  // namespace

// Both texts go in by one arg() call, so a "%2" inside the name is not taken for a placeholder.
QString to_name_filter(const FileFilter& filter) {
    return QStringLiteral("%1 (%2)").arg(filter.name, filter.patterns);
}

std::optional<QString> QtFileDialogs::ask_open_file_name(const OpenFileRequest& request) {
    QFileDialog dialog(QApplication::activeWindow(), request.title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(name_filters(request.filters));
    return chosen(dialog, dialog.exec());
}

std::optional<QString> QtFileDialogs::ask_save_file_name(const SaveFileRequest& request) {
    QFileDialog dialog(QApplication::activeWindow(), request.title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile lets the user enter a name that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(name_filters(request.filters));
    // The extension may come with or without its dot: ".png" and "png" both give "png".
    QString suffix = request.default_extension;
    if (suffix.startsWith(QLatin1Char('.'))) {
        suffix.remove(0, 1);
    }
    dialog.setDefaultSuffix(suffix);
    dialog.selectFile(request.proposed_name);
    return chosen(dialog, dialog.exec());
}

}  // namespace ui
