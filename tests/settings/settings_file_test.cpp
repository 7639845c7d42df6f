#include <algorithm>

#include "common/file_error.h"
#include "settings/matcher_settings.h"
#include "settings/settings_file.h"
#include "support/recording_console.h"
#include "support/settings_test_support.h"

namespace settings {
namespace {

using nlohmann::ordered_json;
using testing::read_all;
using testing::TempDir;

std::string expected_fresh_file() {
    return read_all(std::filesystem::path(SETTINGS_TEST_DATA_DIR) / "fresh_state.json");
}

TEST(SettingsFile, FreshStateWithoutFileWritesTheExactLayout) {
    TempDir dir;
    const auto config = dir.file(LAST_CONFIG_FILE);
    test_support::RecordingConsole console;
    ASSERT_TRUE(save_config(SettingsState{}, config, SaveReason::Automatic, console));
    EXPECT_EQ(read_all(config), expected_fresh_file());
    EXPECT_TRUE(console.lines().empty());
    // Only the file itself is left in the folder: no temporary files.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(SettingsFile, MergeKeepsOrRebuildsThePerResolutionArrays) {
    struct Case {
        const char* name;
        const char* old_file;  // nullptr: no file
        const char* resolution;
        // expected arrays after the merge, as compact JSON
        const char* template_path;
        const char* screen_region;
    };
    const std::string defaults_paths = R"(["model/1k.png","model/2k.png","model/4k.png"])";
    const Case cases[] = {
        {"template path as a string", R"({"template_path": "model/1k.png"})", "1k",
         R"(["model/1k.png","model/2k.png","model/4k.png"])",
         R"([{"x":"1","y":"2","width":"3","height":"4"},{"x":"847","y":"447","width":"795","height":"619"},{"x":"8","y":"4","width":"795","height":"619"}])"},
        {"two regions with 4k selected",
         R"({"template_path": ["a.png", 5, "c.png", "d.png"], "screen_region": [{"x": "10"}, {"x": "20"}]})",
         "4k", R"(["a.png",5,"c.png","d.png"])", R"([{"x":"10"},{"x":"20"}])"},
        {"invalid json", "{not json", "2k", R"(["model/1k.png","model/2k.png","model/4k.png"])",
         R"([{"x":"660","y":"224","width":"621","height":"456"},{"x":"1","y":"2","width":"3","height":"4"},{"x":"8","y":"4","width":"795","height":"619"}])"},
        {"top level array", R"([1, 2])", "8k", R"(["model/1k.png","model/2k.png","model/4k.png"])",
         R"([{"x":"1","y":"2","width":"3","height":"4"},{"x":"847","y":"447","width":"795","height":"619"},{"x":"8","y":"4","width":"795","height":"619"}])"},
        {"empty region array", R"({"screen_region": []})", "1k",
         R"(["model/1k.png","model/2k.png","model/4k.png"])", R"([])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto config = dir.file(LAST_CONFIG_FILE);
        if (c.old_file) dir.write(LAST_CONFIG_FILE, c.old_file);
        SettingsState state;
        state.selected_resolution = c.resolution;
        state.region = {"1", "2", "3", "4"};
        const MatcherSettings record = get_current_config(state, config);
        EXPECT_EQ(record["template_path"].dump(), c.template_path);
        EXPECT_EQ(record["screen_region"].dump(), c.screen_region);
        EXPECT_EQ(record["selected_resolution"], c.resolution);
        EXPECT_EQ(record.size(), 30u);
    }
}

TEST(SettingsFile, UnknownKeysAreDroppedAndEmptyArraysStayOnTheirLine) {
    TempDir dir;
    const auto config = dir.file(LAST_CONFIG_FILE);
    dir.write(LAST_CONFIG_FILE, R"({"extra": 1, "screen_region": [], "threshold": "0.5"})");
    SettingsState state;
    state.threshold = "abc";  // written as typed, without validation
    test_support::RecordingConsole console;
    ASSERT_TRUE(save_config(state, config, SaveReason::Closing, console));
    const std::string text = read_all(config);
    EXPECT_EQ(text.find("extra"), std::string::npos);
    EXPECT_NE(text.find("    \"screen_region\": [],\n"), std::string::npos);
    EXPECT_NE(text.find("    \"threshold\": \"abc\",\n"), std::string::npos);
    EXPECT_NE(text.find("\"字母 w\""), std::string::npos);
}

TEST(SettingsFile, FailedWritesReportAndLeaveTheOldFile) {
    TempDir dir;
    const auto missing_folder = dir.file("no such folder") / LAST_CONFIG_FILE;
    struct Case {
        SaveReason reason;
        const char* prefix;
    };
    for (const Case& c : {Case{SaveReason::Automatic, "自动保存配置时出错: "},
                          Case{SaveReason::Closing, "保存最后配置时出错: "}}) {
        test_support::RecordingConsole console;
        EXPECT_FALSE(save_config(SettingsState{}, missing_folder, c.reason, console));
        ASSERT_EQ(console.lines().size(), 1u);
        EXPECT_EQ(console.lines()[0].rfind(c.prefix, 0), 0u) << console.lines()[0];
    }

    // A target that is a folder cannot be replaced; the folder survives.
    const auto folder_target = dir.file("taken");
    std::filesystem::create_directories(folder_target / "inside");
    try {
        write_file_atomically(folder_target, "x");
        ADD_FAILURE() << "a folder was replaced";
    } catch (const common::FileError& e) {
        // The window's text names the file and the reason in Chinese; the
        // system's text and the temporary name stay in the console's details.
        EXPECT_EQ(std::string(e.what()), "无法写入 taken：这个名字是一个文件夹");
        EXPECT_NE(e.details().find(".tmp-"), std::string::npos) << e.details();
        EXPECT_EQ(common::failure_for_console(e).rfind(e.what(), 0), 0u);
    }
    EXPECT_TRUE(std::filesystem::exists(folder_target / "inside"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
}  // namespace settings
