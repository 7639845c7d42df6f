#pragma once

// The control window as the player starts it, in a fresh working directory of
// its own per test: the settings file, the preferences and the templates are
// found by relative names.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <QLineEdit>
#include <QTest>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "app/control/control_window.h"
#include "app/screen_matcher_gui.h"

namespace app {

inline constexpr int PAST_SAVE_DELAY_MS = 1300;
inline constexpr int SAVE_WAIT_LIMIT_MS = 6000;

// Each test runs in a fresh working directory: the settings file and the
// templates are found by relative names.
class ScreenMatcherGuiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ =
            std::filesystem::temp_directory_path() / (std::string("meterlock_gui_") + info->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "model");
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        gui_.reset();
        root_.reset();
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }

    ScreenMatcherGUI& start() {
        root_ = std::make_unique<ControlWindow>();
        gui_ = std::make_unique<ScreenMatcherGUI>(root_.get());
        return *gui_;
    }

    static void write(const std::string& name, const std::string& content) {
        std::ofstream(name, std::ios::binary) << content;
    }
    static bool has_config() { return std::filesystem::exists("last_config.json"); }
    static nlohmann::json config() {
        std::ifstream in("last_config.json");
        return nlohmann::json::parse(in);
    }
    // Saves come about a second after a change, later on a loaded machine.
    static bool saved_with(const char* key, const std::string& value) {
        return QTest::qWaitFor(
            [&] {
                try {
                    return has_config() && config()[key] == value;
                } catch (const nlohmann::json::exception&) {
                    return false;  // not yet rewritten
                }
            },
            SAVE_WAIT_LIMIT_MS);
    }
    static QString entry_style(ScreenMatcherGUI& gui) {
        return gui.widgets().threshold_entry->styleSheet();
    }

    std::filesystem::path dir_;
    std::filesystem::path previous_;
    std::unique_ptr<ControlWindow> root_;
    std::unique_ptr<ScreenMatcherGUI> gui_;
};

}  // namespace app
