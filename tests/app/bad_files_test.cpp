// Files the player edited into something the program cannot use: every case
// is named in the window, the file is kept aside under a name that never
// replaces an earlier one, and the window shows the value in force.
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <QLabel>

#include "app/screen_matcher_gui_fixture.h"
#include "settings/preferences.h"
#include "settings/template_sets.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps newlines untranslated, so the tests compare the exact bytes. A file that
// cannot be opened gives an empty string, the same as an empty file, so callers check that it
// exists where the difference matters.
std::string read_all(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// Ten further templates of 1k: more than a set may hold.
std::string oversized_set() {
    std::string further;
    for (int i = 1; i <= 10; ++i) {
        // The comma goes before every entry but the first, since JSON allows none after the last.
        // Names run one ahead of paths: i = 1 gives "模板2" with model/1k_extra_1.png, i = 10 gives
        // "模板11" with model/1k_extra_10.png.
        further += std::string(i > 1 ? ", " : "") + R"({"name": "模板)" + std::to_string(i + 1) +
                   R"(", "path": "model/1k_extra_)" + std::to_string(i) + R"(.png"})";
    }
    // The closing run ends the "further" list, then the "1k", "template_sets" and outer objects.
    return R"({"template_sets": {"1k": {"further": [)" + further + "]}}}";
}

using BadFilesTest = ScreenMatcherGuiTest;

TEST_F(BadFilesTest, EachBadEntryIsNamedKeptAsideAndTheValueInForceShown) {
    struct Case {
        const char* name;
        const char* file;
        std::string content;
        const char* named;    // in the status
        const char* kept_as;  // the copy of the player's file
        bool kept_at_close;   // the copy is made by the save at close (else at start)
        // Run after start and before the save; an empty lambda where the status text is the only
        // thing to check.
        std::function<void(ScreenMatcherGUI&)> in_force;
    };
    const Case cases[] = {
        {"an action key that does not exist", "last_config.json",
         R"({"d_key": "alpha.nonexist", "d_key_display": "字母 q", "use_d_key": true})", "d_key",
         "last_config.json.bad", true,
         [](ScreenMatcherGUI& gui) {
             // Slot 1 belongs to d_key. The display name must fall back together with the key: the
             // file's "字母 q" would otherwise label a slot that presses alpha.d.
             EXPECT_EQ(gui.key_slots()[1].key, "alpha.d");
             EXPECT_EQ(gui.key_slots()[1].display, "字母 d");
             EXPECT_TRUE(gui.key_slots()[1].enabled);
         }},
        {"an action key as a number", "last_config.json", R"({"d_key": 42})", "d_key",
         "last_config.json.bad", true,
         [](ScreenMatcherGUI& gui) { EXPECT_EQ(gui.key_slots()[1].key, "alpha.d"); }},
        {"one template path instead of the list", "last_config.json",
         R"({"template_path": "model/custom.png"})", "template_path", "last_config.json.bad", true,
         [](ScreenMatcherGUI&) {}},
        {"preferences that do not parse", settings::PREFERENCES_FILE,
         "{ \"capture_hotkey\": ", "meterlock_preferences.json 不是有效的 JSON",
         "meterlock_preferences.json.bad", false, [](ScreenMatcherGUI&) {}},
        {"a capture hotkey that is no text", settings::PREFERENCES_FILE, R"({"capture_hotkey": 9})",
         "capture_hotkey", "meterlock_preferences.json.bad", false, [](ScreenMatcherGUI&) {}},
        {"a set larger than the limit", settings::PREFERENCES_FILE, oversized_set(), "上限",
         "meterlock_preferences.json.bad", false,
         [](ScreenMatcherGUI&) {
             // The list is cut to fit, not dropped; one place of the limit lies outside `further`,
             // hence the minus one.
             EXPECT_EQ(settings::template_set_preferences(settings::PREFERENCES_FILE, "1k")
                           .further.size(),
                       settings::MAX_TEMPLATES_PER_RESOLUTION - 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases share a kept_as name, so a copy left by the case before would upset the
        // existence check after start. Subfolders stay.
        for (const auto& entry : fs::directory_iterator(".")) {
            if (entry.is_regular_file()) fs::remove(entry.path());
        }
        write(c.file, c.content);
        ScreenMatcherGUI& gui = start();
        const QString status = gui.widgets().status_label->text();
        EXPECT_TRUE(status.contains(QString::fromUtf8(c.named))) << status.toStdString();
        // Checked before the save below, which is what separates the two moments: a
        // last_config.json copy must not exist yet, a preferences copy must already.
        EXPECT_EQ(fs::exists(c.kept_as), !c.kept_at_close);
        c.in_force(gui);

        gui.save_last_config();
        // Fatal, because reading a missing copy would only show up as empty content.
        ASSERT_TRUE(fs::exists(c.kept_as));
        EXPECT_EQ(read_all(c.kept_as), c.content);
        // `gui` must not be used past this point; the next case starts its own window on its own
        // file.
        gui_.reset();
        root_.reset();
    }
}

TEST_F(BadFilesTest, TheSameBrokenPreferencesAreKeptOnceAndALaterEditBesideThem) {
    write(settings::PREFERENCES_FILE, "{ first edit");
    start();
    gui_.reset();
    root_.reset();
    start();  // the same file again: nothing new is kept
    gui_.reset();
    root_.reset();
    write(settings::PREFERENCES_FILE, "{ second edit");
    ScreenMatcherGUI& gui = start();

    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        // rfind from position 0 is a prefix test, so it finds the later copy whatever suffix its
        // name carries.
        if (name.rfind("meterlock_preferences.json.bad", 0) == 0) kept.push_back(read_all(name));
    }
    // Directory order is unspecified. The exact match then proves both rules: a repeated copy from
    // the second start would make three entries, an overwritten one would lose "{ first edit".
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"{ first edit", "{ second edit"}));
    EXPECT_EQ(read_all("meterlock_preferences.json.bad"), "{ first edit");
    EXPECT_TRUE(gui.widgets().status_label->text().contains(QStringLiteral("已备份为")));
}

}  // namespace
}  // namespace app
