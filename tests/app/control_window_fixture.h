#pragma once

// The control window on the fake platform (scripted screen, fake keyboard and
// input, recorded dialogs) in a scratch working folder of its own, where it
// reads and writes its settings files.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include "app/control/control_window.h"
#include "app/gui_services.h"
#include "app/screen_matcher_gui.h"
#include "keys/program_keyboard.h"
#include "support/fake_platform/fake_input.h"
#include "support/fake_platform/fake_key_hook.h"
#include "support/fake_platform/fake_screen.h"
#include "support/fake_platform/fake_system.h"
#include "support/guardian_lines.h"
#include "support/recording_dialogs.h"

namespace app {

enum class ModelFolder { Create, None };

class ControlWindowFixture : public ::testing::Test {
  protected:
    // A fresh folder named after the suite's `prefix` and the test, made the
    // working folder.
    void enter_scratch_folder(const std::string& prefix, ModelFolder model) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() / (prefix + info->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        if (model == ModelFolder::Create) std::filesystem::create_directories(dir_ / "model");
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }

    // A fresh program in the working folder (what a restart sees); the one
    // before goes without its closing sequence.
    ScreenMatcherGUI& start_window() {
        discard_window();
        GuiServices services;
        services.dialogs = dialogs_;
        services.open_screen_grabber = [this] { return screen_.open_grabber(); };
        services.enumerate_monitors = [] {
            return std::vector<platform::Monitor>{{0, 0, 1920, 1080}};
        };
        services.open_system_info = [this] {
            auto info = std::make_unique<platform::fake::FakeSystemInfo>();
            info->processors = processors_;
            info->description = cpu_description_;
            return info;
        };
        // The keyboard as the program opens it, the key guard included.
        services.open_input = [this] {
            return keys::open_program_input(
                guardian_, [] { return std::make_shared<platform::fake::FakeInput>(); });
        };
        services.open_key_hook = [this] {
            return keys::open_program_key_hook(guardian_, [this] { return key_hook_; });
        };
        root_ = std::make_unique<ControlWindow>();
        gui_ = std::make_unique<ScreenMatcherGUI>(root_.get(), services);
        return *gui_;
    }
    // A region on the fake screen and a solid 16x12 template of the colour
    // TEMPLATE_FILL, loaded as the 1K template: a run on a screen filled with
    // TEMPLATE_FILL matches at once.
    static constexpr std::array<std::uint8_t, 4> TEMPLATE_FILL{10, 200, 30, 255};  // BGRA
    void use_solid_template() {
        gui_->update_region(0, 0, 64, 48);
        std::filesystem::create_directories("model");
        QImage picture(16, 12, QImage::Format_RGB888);
        picture.fill(QColor(TEMPLATE_FILL[2], TEMPLATE_FILL[1], TEMPLATE_FILL[0]));
        ASSERT_TRUE(picture.save(QStringLiteral("model/1k.png")));
        gui_->update_resolution();
    }

    // Closes the window as a player would (the closing sequence saves).
    void close_window() {
        if (root_) root_->close();
        discard_window();
    }
    void discard_window() {
        gui_.reset();
        root_.reset();
    }

    void TearDown() override {
        discard_window();
        if (!previous_.empty()) std::filesystem::current_path(previous_);
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    std::filesystem::path dir_;
    std::filesystem::path previous_;
    // What the fake system reports, read when the window starts.
    int processors_ = 4;
    std::optional<std::string> cpu_description_ = "Fake Processor";
    platform::fake::FakeScreen screen_;
    std::shared_ptr<platform::fake::FakeKeyHook> key_hook_ =
        std::make_shared<platform::fake::FakeKeyHook>();
    std::shared_ptr<test_support::GuardianLines> guardian_ =
        std::make_shared<test_support::GuardianLines>();
    std::shared_ptr<test_support::RecordingMessageDialogs> dialogs_ =
        std::make_shared<test_support::RecordingMessageDialogs>();
    std::unique_ptr<ControlWindow> root_;
    std::unique_ptr<ScreenMatcherGUI> gui_;
};

}  // namespace app
