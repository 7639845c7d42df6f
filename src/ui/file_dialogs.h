#pragma once

#include <optional>
#include <vector>

#include <QString>

namespace ui {

struct FileFilter {
    QString name;      // shown to the user, e.g. "PNG图片"
    QString patterns;  // space-separated globs, e.g. "*.png"
};

struct OpenFileRequest {
    QString title;
    std::vector<FileFilter> filters;
};

struct SaveFileRequest {
    QString title;
    QString default_extension;  // with its dot, e.g. ".png"; may be empty
    QString proposed_name;
    std::vector<FileFilter> filters;
};

// Modal open-file and save-file dialogs, behind an interface so that tests can
// answer them with paths. Each returns the chosen path, or nothing when the user
// cancels.
class FileDialogs {
  public:
    virtual ~FileDialogs() = default;

    virtual std::optional<QString> ask_open_file_name(const OpenFileRequest& request) = 0;
    // A chosen name without an extension gets the default extension.
    virtual std::optional<QString> ask_save_file_name(const SaveFileRequest& request) = 0;
};

}  // namespace ui
