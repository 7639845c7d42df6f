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

// Records every restored field in order as one line, "key=value".
class RecordingTarget : public RestoreTarget {
  public:
    std::string resolution = "1k";
    std::vector<std::string> calls;

    void restore_threshold(const std::string& text) override { text_call("threshold", text); }
    void restore_key_interval(const std::string& text) override { text_call("key_interval", text); }
    void restore_use_multithread(bool on) override { flag_call("use_multithread", on); }
    void restore_thread_count(const std::string& text) override { text_call("thread_count", text); }
    void restore_match_method(const std::string& text) override { text_call("match_method", text); }
    void restore_auto_update_region(bool on) override { flag_call("auto_update_region", on); }
    void restore_show_preview(bool on) override { flag_call("show_preview", on); }
    void restore_slot_key(std::size_t slot, const std::string& key) override {
        text_call(letter(slot) + "_key", key);
    }
    void restore_slot_display(std::size_t slot, const std::string& display) override {
        text_call(letter(slot) + "_key_display", display);
    }
    void restore_slot_enabled(std::size_t slot, bool on) override {
        flag_call("use_" + letter(slot) + "_key", on);
    }
    void restore_show_region_preview(bool on) override { flag_call("show_region_preview", on); }
    void restore_show_match_notification(bool on) override {
        flag_call("show_match_notification", on);
    }
    void restore_selected_resolution(const std::string& text) override {
        text_call("selected_resolution", text);
        resolution = text;
    }

  private:
    static std::string letter(std::size_t slot) {
        return std::string(1, KEY_SLOT_LETTERS.at(slot));
    }
    void text_call(const std::string& key, const std::string& value) {
        calls.push_back(key + "=" + value);
    }
    void flag_call(const std::string& key, bool value) {
        calls.push_back(key + "=" + (value ? "true" : "false"));
    }
};

}  // namespace settings::testing
