#pragma once

// A fresh folder under the system's temporary folder, with a Chinese name so
// that every file the tests write goes through a non-ASCII path, removed with
// everything in it when the object goes. Names are random, so test processes
// running at the same time never share one.
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include "imaging/template_paths.h"

namespace test_support {

class ScratchDirectory {
  public:
    explicit ScratchDirectory(std::string_view label) {
        std::random_device random;
        do {
            path_ = std::filesystem::temp_directory_path() /
                    imaging::path_from_utf8("meterlock_" + std::string(label) + "_目录_" +
                                            std::to_string(random()));
        } while (!std::filesystem::create_directories(path_));
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace test_support
