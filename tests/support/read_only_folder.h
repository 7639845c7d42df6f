#pragma once

// Makes a folder read-only (for everyone but root) and gives it its old rights
// back at the end.

#include <filesystem>
#include <system_error>
#include <utility>

namespace test_support {

class ReadOnlyFolder {
  public:
    explicit ReadOnlyFolder(std::filesystem::path folder)
        : folder_(std::move(folder)), old_(std::filesystem::status(folder_).permissions()) {
        using std::filesystem::perms;
        std::filesystem::permissions(folder_, perms::owner_read | perms::owner_exec |
                                                  perms::group_read | perms::group_exec |
                                                  perms::others_read | perms::others_exec);
    }
    ~ReadOnlyFolder() {
        std::error_code ignored;
        std::filesystem::permissions(folder_, old_, ignored);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder(ReadOnlyFolder&&) = delete;
    ReadOnlyFolder& operator=(ReadOnlyFolder&&) = delete;

  private:
    std::filesystem::path folder_;
    std::filesystem::perms old_;
};

}  // namespace test_support
