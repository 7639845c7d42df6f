#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

namespace fuzz {

// A folder of this fuzzing process's own under the system's temporary folder,
// so that fuzzers running side by side never share a file. Removed at exit.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::random_device random;
        do {
            path_ =
                std::filesystem::temp_directory_path() /
                ("meterlock_fuzz_" + std::to_string(::getpid()) + "_" + std::to_string(random()));
        } while (!std::filesystem::create_directories(path_));
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Replaces the file `name` in the folder with the bytes and returns its path.
    // The old file is removed rather than truncated: on ext4 a truncate and
    // rewrite forces a flush that costs milliseconds per input.
    std::filesystem::path write(const std::string& name, const std::uint8_t* data,
                                std::size_t size) const {
        const std::filesystem::path file = path_ / name;
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return file;
    }

  private:
    std::filesystem::path path_;
};

inline const ScratchFolder& scratch_folder() {
    static const ScratchFolder folder;
    return folder;
}

// A broken invariant is a finding: stop with the input that caused it.
inline void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

}  // namespace fuzz
