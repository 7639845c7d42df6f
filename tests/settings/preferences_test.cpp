/*
 * Checks how the preferences file is read, one temporary folder per case. The hotkey and screen
 * capture readers take any unusable content as their default and report nothing. Telling the user
 * is left to the start check, which lists the unusable entries and keeps a copy of the file. The
 * same kinds of broken content therefore appear in both groups of cases, with a silent default in
 * one and a report in the other.
 */
#include "settings/preferences.h"

#include <optional>
#include <string>
#include <vector>

#include "support/settings_test_support.h"

namespace settings {
namespace {

TEST(Preferences, HotkeysOrTheirDefaults) {
    struct Case {
        const char* name;
        const char* content;  // nullptr: no file
        const char* capture;
        const char* run;
    };
    // Names come back in lower case, so "F9" is expected as "f9". Each key falls back by itself:
    // with only run_hotkey given as "f7", capture still yields "f8". A wrong type or an empty text
    // counts as not given.
    const Case cases[] = {
        {"no file", nullptr, "f8", "f10"},
        {"named", R"({"capture_hotkey": "F9", "run_hotkey": "Pause"})", "f9", "pause"},
        {"one named", R"({"run_hotkey": "f7"})", "f8", "f7"},
        {"other keys only", R"({"something": 1})", "f8", "f10"},
        {"not text", R"({"capture_hotkey": 9, "run_hotkey": true})", "f8", "f10"},
        {"empty text", R"({"capture_hotkey": "", "run_hotkey": ""})", "f8", "f10"},
        {"broken file", R"({"capture_hotkey": )", "f8", "f10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        if (c.content) dir.write(PREFERENCES_FILE, c.content);
        EXPECT_EQ(capture_hotkey(dir.file(PREFERENCES_FILE)), c.capture);
        EXPECT_EQ(run_hotkey(dir.file(PREFERENCES_FILE)), c.run);
    }
}

TEST(Preferences, ScreenCaptureTimedOnlyWhenGdiIsChosen) {
    struct Case {
        const char* name;
        const char* content;  // nullptr: no file
        ScreenCapture capture;
    };
    // The value is compared without regard to case. In the last row "gdi" can be read in the text,
    // but the closing brace is missing, so the whole file is dropped and Auto applies.
    const Case cases[] = {
        {"no file", nullptr, ScreenCapture::Auto},
        {"gdi", R"({"screen_capture": "gdi"})", ScreenCapture::TimedGrabs},
        {"GDI in capitals", R"({"screen_capture": "GDI"})", ScreenCapture::TimedGrabs},
        {"auto", R"({"screen_capture": "auto"})", ScreenCapture::Auto},
        {"unknown value", R"({"screen_capture": "dxgi"})", ScreenCapture::Auto},
        {"not text", R"({"screen_capture": 1})", ScreenCapture::Auto},
        {"other keys only", R"({"capture_hotkey": "f9"})", ScreenCapture::Auto},
        {"broken file", R"({"screen_capture": "gdi")", ScreenCapture::Auto},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        if (c.content) dir.write(PREFERENCES_FILE, c.content);
        EXPECT_EQ(screen_capture(dir.file(PREFERENCES_FILE)), c.capture);
    }
}

TEST(Preferences, TheStartCheckNamesWhatCannotBeUsedAndKeepsTheFile) {
    struct Case {
        const char* name;
        const char* content;  // nullptr: no file
        std::optional<std::string> file_error;
        std::vector<std::string> bad_entries;
    };
    // An empty optional means the file as a whole could be read, and bad_entries then lists what
    // inside it could not be used. A file of only white space is no error. Entries are named by
    // their path: a "further" item without a path is reported whole, as further[0], while one with
    // a wrong name type is reported down to the field, as further[1].name.
    const Case cases[] = {
        {"no file", nullptr, {}, {}},
        {"empty file", "  \n", {}, {}},
        {"sound file",
         R"({"capture_hotkey": "f9", "run_hotkey": "pause", "screen_capture": "gdi", "template_sets": {"1k": {
                "first_name": "扣篮", "further": [{"name": "罚球", "path": "model/a.png"}]}}})",
         {},
         {}},
        {"not JSON", R"({"capture_hotkey": )", "不是有效的 JSON", {}},
        {"not an object", "[1]", "顶层不是对象", {}},
        {"wrong types",
         R"({"capture_hotkey": 9, "run_hotkey": [], "screen_capture": ""})",
         {},
         {"capture_hotkey", "run_hotkey", "screen_capture"}},
        {"sets of the wrong shape",
         R"({"template_sets": {"1k": 5, "2k": {"first_name": 1,
                "further": [{"name": "无路径"}, {"name": 3, "path": "model/b.png"}]},
                "4k": {"further": "model/c.png"}}})",
         {},
         {"template_sets.1k", "template_sets.2k.first_name", "template_sets.2k.further[0]",
          "template_sets.2k.further[1].name", "template_sets.4k.further"}},
        {"sets not an object", R"({"template_sets": []})", {}, {"template_sets"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        const auto file = dir.file(PREFERENCES_FILE);
        if (c.content) dir.write(PREFERENCES_FILE, c.content);
        const PreferencesCheck check = check_preferences_file(file);
        EXPECT_EQ(check.file_error, c.file_error);
        // Compares the order too: the sets come as 1k, 2k, 4k, and first_name before further.
        EXPECT_EQ(check.bad_entries, c.bad_entries);
        // A copy exists exactly when something was found wrong, so a sound, empty or absent file
        // leaves none behind.
        EXPECT_EQ(check.kept_as.has_value(), !check.clean());
        if (check.kept_as) {
            EXPECT_EQ(check.kept_as->filename(), std::string(PREFERENCES_FILE) + ".bad");
            EXPECT_EQ(testing::read_all(*check.kept_as), c.content);
            const std::string line = preferences_problem_text(check, file);
            EXPECT_NE(line.find("meterlock_preferences.json.bad"), std::string::npos) << line;
            // Checked again, the same file is not kept twice.
            EXPECT_EQ(check_preferences_file(file).kept_as, check.kept_as);
        }
    }
}

}  // namespace
}  // namespace settings
