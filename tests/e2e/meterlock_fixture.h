#pragma once

// What every end-to-end test of the real program starts from: an X server of
// its own, and the demo profile copied to a work folder that is the program's
// working folder (it holds last_config.json and the templates). The programs'
// output goes to a log folder beside it, so that the work folder holds only
// what the program itself writes.
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "xvfb_server.h"

namespace e2e {

inline constexpr const char* CONTROL_WINDOW_TITLE = "CorvelNBA2KOL Ai锁扣篮条工具";
inline constexpr int START_TIMEOUT_MS = 30000;

class MeterlockFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string name = "meterlock_e2e_" + std::to_string(::getpid()) + "_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        work_ = std::filesystem::temp_directory_path() / name;
        logs_ = std::filesystem::temp_directory_path() / (name + "_logs");
        for (const auto& folder : {work_, logs_}) std::filesystem::remove_all(folder);
        std::filesystem::copy(DEMO_PROFILE_DIR, work_, std::filesystem::copy_options::recursive);
        std::filesystem::create_directory(logs_);
    }
    void TearDown() override {
        for (const auto& folder : {work_, logs_}) std::filesystem::remove_all(folder);
    }

    std::filesystem::path log_file(const std::string& name) const { return logs_ / name; }

    std::filesystem::path work_;
    std::filesystem::path logs_;
    test_support::XvfbServer server_{"1920x1080x24"};
    test_support::ScopedDisplay display_{server_.display_name()};
};

}  // namespace e2e
