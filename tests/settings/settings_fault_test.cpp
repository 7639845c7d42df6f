// Settings writes under faults, on real files: a writer killed at any moment,
// and a folder that refuses new files.
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "read_only_folder.h"
#include "settings/settings_file.h"
#include "support/forked_call.h"
#include "support/recording_console.h"
#include "support/settings_test_support.h"

namespace settings {
namespace {

namespace fs = std::filesystem;
using test_support::ForkedCall;
using testing::read_all;
using testing::RecordingTarget;
using testing::TempDir;

// Two states that differ in a scalar member and in the stored region, so that
// the two files differ in length and content.
SettingsState first_state() {
    SettingsState state;
    state.threshold = "0.75";
    state.region = {"10", "20", "300", "400"};
    return state;
}

SettingsState second_state() {
    SettingsState state;
    state.threshold = "0.95";
    state.region = {"-1920", "0", "1920", "1080"};
    state.key_slots[1].enabled = true;
    return state;
}

std::string threshold_call(const SettingsState& state) {
    return "threshold=" + state.threshold;
}

// Files in the folder other than the settings file: temporary files left by a
// writer that was killed before its rename. Removes them and returns how many.
int remove_leftovers(const fs::path& folder) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename() != LAST_CONFIG_FILE) {
            fs::remove(entry.path());
            ++count;
        }
    }
    return count;
}

TEST(SettingsFaults, SaveKilledAtRandomMomentsLeavesTheOldOrTheNewWholeFile) {
    constexpr int ROUNDS = 200;
    constexpr int CALIBRATION_SAVES = 5;
    // Kill moments spread over a few saves; bounded so that slow disks keep the
    // test short.
    constexpr int SAVES_PER_KILL_WINDOW = 3;
    constexpr std::chrono::microseconds MAX_KILL_DELAY{50'000};

    TempDir dir;
    const fs::path config = dir.file(LAST_CONFIG_FILE);
    const SettingsState first = first_state();
    const SettingsState second = second_state();
    test_support::RecordingConsole console;

    // The two complete texts. Each save merges the arrays of the file before
    // it, so each text is the same whichever of the two the file held.
    ASSERT_TRUE(save_config(second, config, SaveReason::Automatic, console));
    ASSERT_TRUE(save_config(first, config, SaveReason::Automatic, console));
    const std::string first_text = read_all(config);
    const auto calibration_start = std::chrono::steady_clock::now();
    for (int i = 0; i < CALIBRATION_SAVES; ++i) {
        ASSERT_TRUE(save_config(second, config, SaveReason::Automatic, console));
    }
    const auto save_time =
        (std::chrono::steady_clock::now() - calibration_start) / CALIBRATION_SAVES;
    const std::string second_text = read_all(config);
    ASSERT_TRUE(save_config(first, config, SaveReason::Automatic, console));
    ASSERT_EQ(read_all(config), first_text);
    ASSERT_NE(first_text, second_text);
    const auto first_json = nlohmann::ordered_json::parse(first_text);
    const auto second_json = nlohmann::ordered_json::parse(second_text);

    const auto max_delay = std::min(
        MAX_KILL_DELAY,
        std::chrono::duration_cast<std::chrono::microseconds>(save_time * SAVES_PER_KILL_WINDOW));
    const std::uint32_t seed = std::random_device{}();
    SCOPED_TRACE("random seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::int64_t> delay_us(0, max_delay.count());

    int rounds_with_leftovers = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        ForkedCall writer([&](const ForkedCall::Report&) {
            for (bool use_first = round % 2 == 0;; use_first = !use_first) {
                test_support::RecordingConsole child_console;
                if (!save_config(use_first ? first : second, config, SaveReason::Automatic,
                                 child_console)) {
                    return 1;
                }
            }
        });
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        writer.kill();
        const int status = writer.wait();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "round " << round << ": the writer ended by itself, status " << status;

        const std::string text = read_all(config);
        ASSERT_TRUE(text == first_text || text == second_text)
            << "round " << round << ": " << text.size() << " bytes:\n"
            << text;
        const auto parsed = nlohmann::ordered_json::parse(text, nullptr, false);
        ASSERT_TRUE(parsed == first_json || parsed == second_json) << "round " << round;

        // The start-up restore reads the settings file only, never a leftover.
        RecordingTarget target;
        test_support::RecordingConsole restore_console;
        load_last_config(config, target, restore_console);
        ASSERT_TRUE(restore_console.lines().empty()) << restore_console.lines()[0];
        ASSERT_FALSE(target.calls.empty());
        const std::string expected_threshold = threshold_call(text == first_text ? first : second);
        ASSERT_EQ(target.calls.front(), expected_threshold) << "round " << round;

        if (remove_leftovers(dir.path()) > 0) ++rounds_with_leftovers;
    }
    // How many kills landed between the temporary file's creation and its
    // rename; a figure for the log, not a condition: it depends on timing.
    ::testing::Test::RecordProperty("rounds_with_leftover_temporary_file", rounds_with_leftovers);
    std::printf("%d of %d kills interrupted a write (max delay %lld us)\n", rounds_with_leftovers,
                ROUNDS, static_cast<long long>(max_delay.count()));
}

using test_support::ReadOnlyFolder;

// Root writes into read-only folders anyway, so the save runs in a child that
// first gives up root's rights for those of the unprivileged user "nobody".
constexpr uid_t NOBODY_ID = 65534;
constexpr int DROP_RIGHTS_FAILED = 3;

bool drop_root_rights() {
    if (::geteuid() != 0) return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(NOBODY_ID) == 0 && ::setuid(NOBODY_ID) == 0;
}

TEST(SettingsFaults, ReadOnlyFolderCostsOnlyPersistence) {
    TempDir dir;
    const fs::path config = dir.file(LAST_CONFIG_FILE);
    const SettingsState stored = first_state();
    test_support::RecordingConsole console;
    ASSERT_TRUE(save_config(stored, config, SaveReason::Automatic, console));
    const std::string stored_text = read_all(config);
    const ReadOnlyFolder read_only(dir.path());

    struct Case {
        SaveReason reason;
        const char* prefix;
    };
    for (const Case& c : {Case{SaveReason::Automatic, "自动保存配置时出错: "},
                          Case{SaveReason::Closing, "保存最后配置时出错: "}}) {
        SCOPED_TRACE(c.prefix);
        ForkedCall saver([&](const ForkedCall::Report& report) {
            if (!drop_root_rights()) return DROP_RIGHTS_FAILED;
            test_support::RecordingConsole child_console;
            const bool saved = save_config(second_state(), config, c.reason, child_console).written;
            for (const std::string& line : child_console.lines()) {
                report(line + "\n");
            }
            return saved ? 1 : 0;
        });
        const std::string lines = saver.report();
        const int status = saver.wait();
        ASSERT_TRUE(WIFEXITED(status)) << status;
        ASSERT_NE(WEXITSTATUS(status), DROP_RIGHTS_FAILED) << "could not give up root's rights";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the save reported success";
        EXPECT_EQ(lines.rfind(c.prefix, 0), 0u) << lines;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
        EXPECT_EQ(read_all(config), stored_text);
        EXPECT_EQ(remove_leftovers(dir.path()), 0);
    }

    // The file that was there still restores.
    RecordingTarget target;
    load_last_config(config, target, console);
    EXPECT_TRUE(console.lines().empty());
    ASSERT_FALSE(target.calls.empty());
    EXPECT_EQ(target.calls.front(), threshold_call(stored));
}

TEST(SettingsFaults, ReadOnlyFileIsNeitherReplacedNorMadeWritable) {
    TempDir dir;
    const fs::path config = dir.file(LAST_CONFIG_FILE);
    test_support::RecordingConsole console;
    ASSERT_TRUE(save_config(first_state(), config, SaveReason::Automatic, console));
    const std::string stored_text = read_all(config);
    const auto read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(config, read_only);

    for (const KeepOldFile keep : {KeepOldFile::IfUnparsable, KeepOldFile::Always}) {
        const SaveResult result =
            save_config(second_state(), config, SaveReason::Closing, console, keep);
        EXPECT_FALSE(result.written);
        ASSERT_TRUE(result.error);
        EXPECT_NE(result.error->find("只读"), std::string::npos) << *result.error;
        EXPECT_NE(result.error->find(LAST_CONFIG_FILE), std::string::npos) << *result.error;
        EXPECT_EQ(read_all(config), stored_text);
        EXPECT_EQ(fs::status(config).permissions() & fs::perms::all, read_only);
        EXPECT_EQ(remove_leftovers(dir.path()), 0);
    }
    ASSERT_FALSE(console.lines().empty());
    EXPECT_EQ(console.lines().back().rfind("保存最后配置时出错: ", 0), 0u);
}

TEST(SettingsFaults, StaleTemporaryFilesAreRemovedAndNothingElse) {
    TempDir dir;
    const fs::path config = dir.file(LAST_CONFIG_FILE);
    for (const char* name : {"last_config.json.tmp-1", "last_config.json.tmp-3735928559"}) {
        dir.write(name, "{");
    }
    const char* kept[] = {"last_config.json", "last_config.json.tmp-", "last_config.json.tmp-12a",
                          "last_config.json.bad", "meterlock_preferences.json.tmp-7"};
    for (const char* name : kept) dir.write(name, "{}");
    EXPECT_EQ(remove_stale_temporaries(config), 2);
    for (const char* name : kept) EXPECT_TRUE(fs::exists(dir.file(name))) << name;
    EXPECT_EQ(remove_stale_temporaries(config), 0);
}

}  // namespace
}  // namespace settings
