#include "settings/template_sets.h"

#include <nlohmann/json.hpp>

#include "settings/preferences.h"
#include "settings_test_support.h"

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

TEST(TemplateSets, AFileThatDoesNotParseIsKeptAsideBeforeItIsReplaced) {
    testing::TempDir dir;
    const auto file = dir.file(PREFERENCES_FILE);
    dir.write(PREFERENCES_FILE, "{ hand edited");
    save_template_set_preferences(file, "4k", {"扣篮", {}});
    EXPECT_EQ(testing::read_all(dir.file(std::string(PREFERENCES_FILE) + ".bad")), "{ hand edited");
    EXPECT_EQ(template_set_preferences(file, "4k").first_name, "扣篮");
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
