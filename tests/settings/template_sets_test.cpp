#include "settings/template_sets.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "settings/preferences.h"
#include "support/settings_test_support.h"

namespace settings {
namespace {

TEST(TemplateSets, ReadsWhatTheFileHoldsAndLeavesOutBrokenEntries) {
    struct Case {
        const char* name;
        const char* content;  // nullptr: no file
        TemplateSetPreferences expected;
    };
    const Case cases[] = {
        {"no file", nullptr, {}},
        {"broken file", R"({"template_sets": )", {}},
        {"no sets", R"({"capture_hotkey": "f9"})", {}},
        {"other resolution only", R"({"template_sets": {"2k": {"first_name": "扣篮"}}})", {}},
        {"a set",
         R"({"template_sets": {"1k": {"first_name": "扣篮", "further": [
                {"name": "罚球", "path": "model/1k_extra_1.png"}]}}})",
         {"扣篮", {{"罚球", "model/1k_extra_1.png"}}}},
        {"entries without a text path are left out, a missing name is by place",
         R"({"template_sets": {"1k": {"further": [
                {"name": "无路径"}, 5, {"name": "空", "path": ""},
                {"path": "model/a.png"}, {"name": 3, "path": "model/b.png"}]}}})",
         {"", {{"模板2", "model/a.png"}, {"模板3", "model/b.png"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        if (c.content) dir.write(PREFERENCES_FILE, c.content);
        EXPECT_EQ(template_set_preferences(dir.file(PREFERENCES_FILE), "1k"), c.expected);
    }
}

// A further template's own threshold: a text or a number from 0.1 to 1.0 is
// read as its text; anything else is read as none (the template then reacts
// at the first's threshold) and named, so that the start check reports it.
TEST(TemplateSets, OwnThresholdsAreReadSavedAndBadOnesNamed) {
    struct OwnThresholdCase {
        const char* what;
        const char* value;  // the JSON of "threshold"; nullptr: no key
        const char* read;
        bool named;
    };
    const OwnThresholdCase cases[] = {
        {"text", R"("0.85")", "0.85", false},  {"number", "0.8", "0.8", false},
        {"missing", nullptr, "", false},       {"above 1", R"("1.5")", "", true},
        {"not a number", R"("高")", "", true}, {"a list", "[0.9]", "", true},
    };
    for (const OwnThresholdCase& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir dir;
        const std::string threshold = c.value ? std::string(R"(, "threshold": )") + c.value : "";
        dir.write(PREFERENCES_FILE, R"({"template_sets": {"1k": {"further": [
            {"name": "罚球", "path": "model/1k_extra_1.png")" +
                                        threshold + "}]}}}");
        const TemplateSetPreferences set =
            template_set_preferences(dir.file(PREFERENCES_FILE), "1k");
        ASSERT_EQ(set.further.size(), 1U);
        EXPECT_EQ(set.further[0].threshold, c.read);
        const std::vector<std::string> named =
            unusable_template_set_entries(dir.file(PREFERENCES_FILE));
        EXPECT_EQ(named, c.named ? std::vector<std::string>{"template_sets.1k.further[0].threshold"}
                                 : std::vector<std::string>{});
    }
    // Saved as text beside the name and path; a template without one saves none.
    testing::TempDir dir;
    const auto file = dir.file(PREFERENCES_FILE);
    save_template_set_preferences(
        file, "1k",
        {"扣篮", {{"罚球", "model/1k_extra_1.png", "0.85"}, {"上篮", "model/1k_extra_2.png", ""}}});
    EXPECT_EQ(nlohmann::json::parse(testing::read_all(file))["template_sets"]["1k"]["further"],
              nlohmann::json::parse(R"([{"name": "罚球", "path": "model/1k_extra_1.png",
                                          "threshold": "0.85"},
                                         {"name": "上篮", "path": "model/1k_extra_2.png"}])"));
}

TEST(TemplateSets, SavingOneResolutionKeepsEverythingElseOfTheFile) {
    testing::TempDir dir;
    const auto file = dir.file(PREFERENCES_FILE);
    dir.write(PREFERENCES_FILE, R"({"capture_hotkey": "F9", "template_sets": {
        "2k": {"first_name": "二", "further": [{"name": "罚球", "path": "model/2k_extra_1.png"}]}}})");
    const TemplateSetPreferences set{"扣篮", {{"罚球", "model/1k_extra_1.png"}}};
    save_template_set_preferences(file, "1k", set);
    EXPECT_EQ(template_set_preferences(file, "1k"), set);
    EXPECT_EQ(template_set_preferences(file, "2k"),
              (TemplateSetPreferences{"二", {{"罚球", "model/2k_extra_1.png"}}}));
    EXPECT_EQ(capture_hotkey(file), "f9");
    // Written as text a player can edit: Chinese as it is, indented.
    EXPECT_NE(testing::read_all(file).find("\"扣篮\""), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(testing::read_all(file)).begin().key(), "capture_hotkey");
}

TEST(TemplateSets, WhatASaveWouldDropIsKeptAsideUnderAFreeNameFirst) {
    testing::TempDir dir;
    const auto file = dir.file(PREFERENCES_FILE);
    const auto kept_files = [&] {
        std::vector<std::string> contents;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(std::string(PREFERENCES_FILE) + ".bad", 0) == 0)
                contents.push_back(testing::read_all(entry.path()));
        }
        std::sort(contents.begin(), contents.end());
        return contents;
    };
    dir.write(PREFERENCES_FILE, "{ hand edited");
    save_template_set_preferences(file, "4k", {"扣篮", {}});
    EXPECT_EQ(testing::read_all(dir.file(std::string(PREFERENCES_FILE) + ".bad")), "{ hand edited");
    EXPECT_EQ(template_set_preferences(file, "4k").first_name, "扣篮");

    // A second broken edit goes beside the first, never over it.
    dir.write(PREFERENCES_FILE, "{ edited again");
    save_template_set_preferences(file, "4k", {"扣篮", {}});
    EXPECT_EQ(kept_files(), (std::vector<std::string>{"{ edited again", "{ hand edited"}));

    // An entry of the saved resolution that cannot be used would be dropped:
    // kept too. One of another resolution stays in the file as it was.
    const std::string unusable =
        R"({"template_sets": {"1k": {"further": [{"name": "无路径"}]}, "2k": 7}})";
    dir.write(PREFERENCES_FILE, unusable);
    save_template_set_preferences(file, "1k", {"扣篮", {}});
    EXPECT_EQ(kept_files().size(), 3u);
    EXPECT_EQ(nlohmann::json::parse(testing::read_all(file))["template_sets"]["2k"], 7);
    save_template_set_preferences(file, "1k", {"扣篮", {}});  // sound now: nothing more kept
    EXPECT_EQ(kept_files().size(), 3u);
}

TEST(TemplateSets, ASetIsReadUpToTheLimitAndTheRestNamed) {
    testing::TempDir dir;
    nlohmann::json further = nlohmann::json::array();
    for (int i = 1; i <= 9; ++i) {
        further.push_back({{"name", "模板" + std::to_string(i + 1)},
                           {"path", "model/1k_extra_" + std::to_string(i) + ".png"}});
    }
    dir.write(PREFERENCES_FILE,
              nlohmann::json{{"template_sets", {{"1k", {{"further", further}}}}}}.dump());
    const auto file = dir.file(PREFERENCES_FILE);
    EXPECT_EQ(template_set_preferences(file, "1k").further.size(),
              MAX_TEMPLATES_PER_RESOLUTION - 1);
    const auto names = unusable_template_set_entries(file, "1k");
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].rfind("template_sets.1k.further[7]", 0), 0u) << names[0];
    EXPECT_TRUE(unusable_template_set_entries(file, "2k").empty());
}

TEST(TemplateSets, NewFilesGetAFreeName) {
    testing::TempDir dir;
    std::filesystem::create_directories(dir.file("model"));
    dir.write("model/1k_extra_1.png", "taken on disk");
    const TemplateSetPreferences set{"", {{"罚球", "model/1k_extra_2.png"}}};
    EXPECT_EQ(free_further_template_path(dir.path(), "1k", set), "model/1k_extra_3.png");
    EXPECT_EQ(free_further_template_path(dir.path(), "2k", set), "model/2k_extra_1.png");
}

}  // namespace
}  // namespace settings
