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
        path_ = fs::temp_directory_path() /
                (std::string("meterlock_settings_") + info->test_suite_name() + "_" + info->name());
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

inline std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Records every call in order as one line.
class RecordingTarget : public SettingsTarget {
  public:
    std::string resolution = "1k";
    std::vector<std::string> calls;

    void restore_text(std::string_view key, const std::string& value) override {
        calls.push_back(std::string(key) + "=" + value);
        if (key == "selected_resolution") resolution = value;
    }
    void restore_flag(std::string_view key, bool value) override {
        calls.push_back(std::string(key) + "=" + (value ? "true" : "false"));
    }
    std::string selected_resolution() const override { return resolution; }
    void set_template_path(const std::string& path) override {
        calls.push_back("template_path=" + path);
    }
    void set_template(std::optional<cv::Mat> image, const std::string& file_name) override {
        calls.push_back("template=" +
                        (image ? std::to_string(image->cols) + "x" + std::to_string(image->rows)
                               : std::string("none")) +
                        " " + file_name);
    }
    void write_region_text(std::string_view key, const std::string& value) override {
        calls.push_back("region." + std::string(key) + "=" + value);
    }
    void set_status(const std::string& text) override { calls.push_back("status=" + text); }
};

}  // namespace settings::testing
