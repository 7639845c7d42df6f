#include "common/file_error.h"

#include "common/text_format.h"

namespace common {

std::string system_reason_text(std::error_code code) {
    if (code == std::errc::permission_denied || code == std::errc::operation_not_permitted) {
        return "没有写入或读取权限";
    }
    if (code == std::errc::no_space_on_device || code == std::errc::file_too_large) {
        return "磁盘空间已满";
    }
    if (code == std::errc::read_only_file_system) return "磁盘是只读的";
    if (code == std::errc::is_a_directory) return "这个名字是一个文件夹";
    if (code == std::errc::not_a_directory || code == std::errc::no_such_file_or_directory) {
        return "文件夹不存在";
    }
    if (code == std::errc::filename_too_long) return "路径太长";
    if (code == std::errc::device_or_resource_busy || code == std::errc::text_file_busy) {
        return "文件正被其他程序占用";
    }
    if (code == std::errc::io_error) return "磁盘读写出错";
    if (code == std::errc::too_many_files_open ||
        code == std::errc::too_many_files_open_in_system) {
        return "打开的文件太多";
    }
    return "系统错误 " + std::to_string(code.value());
}

std::string failure_for_console(const std::exception& failure) {
    std::string text = describe_failure(failure);
    if (const auto* file = dynamic_cast<const FileError*>(&failure)) {
        text += "（" + file->details() + "）";
    }
    return text;
}

}  // namespace common
