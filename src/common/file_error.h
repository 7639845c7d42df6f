#pragma once

#include <stdexcept>
#include <string>
#include <system_error>

namespace common {

// A file operation that failed. what() is for the window: the file the
// player knows (never a temporary name) and the reason in Chinese.
// details() is the system's own text, temporary names included, for the
// console only.
class FileError : public std::runtime_error {
  public:
    FileError(const std::string& player_text, std::string details)
        : std::runtime_error(player_text), details_(std::move(details)) {}

    const std::string& details() const noexcept { return details_; }

  private:
    std::string details_;
};

// The reason of a system error in the player's words ("没有写入权限",
// "磁盘空间已满", ...); "系统错误 <n>" for a reason without its own text.
std::string system_reason_text(std::error_code code);

// The console's form of a failure: its text and, for a FileError, the
// system's details after it.
std::string failure_for_console(const std::exception& failure);

}  // namespace common
