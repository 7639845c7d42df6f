// The demo profile must be a settings file exactly as meterlock writes it,
// and its 1k region must hold the simulator window at its default place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "meter_sim/meter_picture.h"
#include "meter_sim/sim_options.h"
#include "settings/matcher_settings.h"

namespace {

// Binary mode keeps line endings as they are, so the comparisons below are byte for byte.
std::string read_all(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

const std::filesystem::path PROFILE = std::filesystem::path(DEMO_SOURCE_DIR) / "last_config.json";

TEST(DemoProfile, IsTheFileMeterlockWritesForItsState) {
    settings::SettingsState state;
    state.region = {"660", "224", "621", "456"};
    state.thread_count = "1";
    state.key_slots[1].enabled = true;  // slot d: the demo holds D to show the release
    const auto record = settings::get_current_config(state, "no such file.json");
    // Compares the text and not the parsed values, so a change in key order, indentation or the
    // final newline fails too.
    EXPECT_EQ(read_all(PROFILE), settings::format_settings(record));
}

TEST(DemoProfile, FirstRegionHoldsTheSimulatorWindow) {
    const auto profile = nlohmann::ordered_json::parse(read_all(PROFILE));
    // Stops here on a wrong count of top-level keys, before the lookups below.
    ASSERT_EQ(profile.size(), 30u);
    EXPECT_EQ(profile["selected_resolution"], "1k");
    EXPECT_EQ(profile["template_path"][0], "model/1k.png");
    const auto& region = profile["screen_region"][0];
    // The region's numbers are stored as strings, hence the conversion; text that does not start
    // with a number makes stoi throw and fails the test.
    const int x = std::stoi(region["x"].get<std::string>());
    const int y = std::stoi(region["y"].get<std::string>());
    const int width = std::stoi(region["width"].get<std::string>());
    const int height = std::stoi(region["height"].get<std::string>());
    EXPECT_LE(x, meter_sim::DEFAULT_X);
    EXPECT_LE(y, meter_sim::DEFAULT_Y);
    // Compares far edges, not sizes: a region at 660 that is 621 wide ends at 1281, so the window
    // may reach 1281 at most. Together with the two checks above, this and the next line put the
    // whole window inside the region.
    EXPECT_GE(x + width, meter_sim::DEFAULT_X + meter_sim::WINDOW_WIDTH_PX);
    EXPECT_GE(y + height, meter_sim::DEFAULT_Y + meter_sim::WINDOW_HEIGHT_PX);
    // Inside a 1920 x 1080 screen.
    EXPECT_GE(x, 0);
    EXPECT_GE(y, 0);
    EXPECT_LE(x + width, 1920);
    EXPECT_LE(y + height, 1080);
}

TEST(DemoProfile, BuildDrewTheTemplateBesideTheProfile) {
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(DEMO_PROFILE_DIR) / "model" /
                                                 "1k.png"));
    // The copy in the profile folder must stay identical to the source, since the other tests
    // examine the source alone.
    EXPECT_EQ(read_all(std::filesystem::path(DEMO_PROFILE_DIR) / "last_config.json"),
              read_all(PROFILE));
}

}  // namespace
