/*
 * Gives settings tests a folder of their own on disk, helpers to put files there and read them
 * back byte for byte, and a restore target that writes down what it is told. A test fills the
 * folder through TempDir, then compares read_all or the recorded calls with what it expects.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "settings/settings_operations.h"

namespace settings::testing {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class TempDir {
  public:
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Built from the running test's names, so an instance must be created inside a test. A
        // second one in the same test gets the same folder and empties it.
        path_ = fs::temp_directory_path() /
                (std::string("meterlock_settings_") + info->test_suite_name() + "_" + info->name());
        // An aborted run leaves its folder behind, and the name repeats on the next run.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return path_; }
    fs::path file(const std::string& name) const { return path_ / name; }

    void write(const std::string& name, const std::string& content) const {
        std::ofstream(path_ / name, std::ios::binary) << content;
    }

  private:
    fs::path path_;
};

// A file that cannot be opened gives an empty string, just like an empty file.
inline std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Records every restored field in order as one line, "key=value".
class RecordingTarget : public RestoreTarget {
  public:
    std::string resolution = "1k";
    std::vector<std::string> calls;

    void restore(const SettingsKey& key, const SettingsState& restored) override {
        if (key.kind == ValueKind::Flag) {
            calls.push_back(key.json_key + "=" + (key.flag_of(restored) ? "true" : "false"));
            return;
        }
        calls.push_back(key.json_key + "=" + key.text_of(restored));
        // Changes after the call is recorded, so later reads of resolution see the restored value.
        if (key.json_key == "selected_resolution") resolution = restored.selected_resolution;
    }
};

}  // namespace settings::testing
