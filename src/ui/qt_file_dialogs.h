#pragma once

#include "ui/file_dialogs.h"

namespace ui {

// QFileDialog, modal over the active window. GUI thread only.
class QtFileDialogs final : public FileDialogs {
  public:
    std::optional<QString> ask_open_file_name(const OpenFileRequest& request) override;
    std::optional<QString> ask_save_file_name(const SaveFileRequest& request) override;
};

// "PNG图片 (*.png)": the form QFileDialog expects.
QString to_name_filter(const FileFilter& filter);

}  // namespace ui
