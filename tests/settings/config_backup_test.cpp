/*
 * Runs the backup of an unparsable settings file against real files in temporary folders, first by
 * calling it directly and then through save_config. The direct calls settle which contents earn a
 * copy and which name the copy takes when an earlier one exists. The last test saves twice into
 * one folder, so its second half depends on the sound file that the first save left behind.
 */
#include "settings/config_backup.h"
#include "support/recording_console.h"

#include <nlohmann/json.hpp>

#include "settings/settings_file.h"
#include "support/settings_test_support.h"

namespace settings {
namespace {

namespace fs = std::filesystem;
using testing::read_all;
using testing::TempDir;

// Matches by prefix, so it finds the plain ".bad" name as well as the longer "-" names. Directory
// iteration has no set order; sorting makes the result comparable with a fixed list.
std::vector<std::string> backups_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("last_config.json.bad", 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ConfigBackup, OnlyAFileThatDoesNotParseIsKept) {
    struct Case {
        const char* name;
        const char* content;  // nullptr: no file
        bool kept;
    };
    // An empty file counts as nothing to keep, while "[1, 2]" is valid JSON and is still kept
    // because its top level is not an object.
    const Case cases[] = {
        {"no file", nullptr, false},
        {"empty file", "", false},
        {"sound file", R"({"threshold": "0.8"})", false},
        {"truncated", R"({"threshold": "0.8", )", true},
        {"top level not an object", "[1, 2]", true},
        {"not json at all", "\xff\xfe garbage", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        if (c.content) dir.write(LAST_CONFIG_FILE, c.content);
        const auto backup = back_up_unparsable_config(dir.file(LAST_CONFIG_FILE));
        EXPECT_EQ(backup.has_value(), c.kept);
        if (backup) {
            EXPECT_EQ(backup->filename(), "last_config.json.bad");
            EXPECT_EQ(read_all(*backup), c.content);
            EXPECT_EQ(read_all(dir.file(LAST_CONFIG_FILE)), c.content);  // copied, not moved
        } else {
            EXPECT_TRUE(backups_in(dir.path()).empty());
        }
    }
}

TEST(ConfigBackup, AnEarlierBackupIsNeverOverwritten) {
    TempDir dir;
    dir.write("last_config.json.bad", "first broken file");
    dir.write(LAST_CONFIG_FILE, "second broken file");
    const auto backup = back_up_unparsable_config(dir.file(LAST_CONFIG_FILE));
    ASSERT_TRUE(backup);
    // With the plain name taken, the new copy gets that name plus "-" and a suffix; only the fixed
    // part is compared.
    EXPECT_EQ(backup->filename().string().rfind("last_config.json.bad-", 0), 0u);
    EXPECT_EQ(read_all(*backup), "second broken file");
    EXPECT_EQ(read_all(dir.file("last_config.json.bad")), "first broken file");
}

TEST(ConfigBackup, SaveKeepsTheBrokenFileOnceThenWritesOverIt) {
    TempDir dir;
    const fs::path config = dir.file(LAST_CONFIG_FILE);
    // The closing brace is left out, which is what makes this text unparsable.
    const std::string broken = R"({"threshold": "0.8", "w_key": "alpha.q")";
    dir.write(LAST_CONFIG_FILE, broken);
    test_support::RecordingConsole console;
    SettingsState state;
    state.threshold = "0.7";

    const SaveResult first = save_config(state, config, SaveReason::Automatic, console);
    ASSERT_TRUE(first.written);
    ASSERT_TRUE(first.backup_message);
    const std::string expected =
        "配置文件无法解析，已备份为 " + (dir.path() / "last_config.json.bad").string();
    // Only the start is compared, so the message may go on after the path.
    EXPECT_EQ(first.backup_message->rfind(expected, 0), 0u) << *first.backup_message;
    EXPECT_EQ(console.lines(), std::vector<std::string>{*first.backup_message});
    EXPECT_EQ(read_all(dir.file("last_config.json.bad")), broken);
    EXPECT_EQ(nlohmann::json::parse(read_all(config))["threshold"], "0.7");

    // The first save left valid JSON, so this one has nothing to back up and the folder still
    // holds a single copy.
    const SaveResult second = save_config(state, config, SaveReason::Closing, console);
    EXPECT_TRUE(second.written);
    EXPECT_FALSE(second.backup_message);
    EXPECT_EQ(backups_in(dir.path()), std::vector<std::string>{"last_config.json.bad"});
}

}  // namespace
}  // namespace settings
