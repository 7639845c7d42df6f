#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <QString>

namespace ui {
class MessageDialogs;
}

namespace app {

// After a switch to "2k" or "4k" whose template file does not exist: when the
// 1K template loads, asks whether to make the missing one from it with the
// template scaler's arithmetic, and on "是" writes it to the path the settings
// name for the resolution (folder created, temporary file and rename). Returns
// the status text for a template made; nothing when nothing was asked, the
// answer was no, or making it failed (an error dialog says why). GUI thread.
std::optional<QString> offer_template_from_1k(const std::filesystem::path& config_file,
                                              const std::string& resolution,
                                              ui::MessageDialogs& dialogs);

}  // namespace app
