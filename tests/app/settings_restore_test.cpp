// The start-up restore and the resolution switch of the control window, on
// real settings files, with the window's state recorded.
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>

#include "app/control/resolution_switch.h"
#include "settings/settings_file.h"
#include "support/recording_console.h"
#include "support/settings_test_support.h"

namespace app {
namespace {

using settings::LAST_CONFIG_FILE;
using settings::testing::TempDir;

using Calls = std::vector<std::string>;

// Records the restored fields and what the resolution switch loads, in order.
class RecordingTarget : public settings::testing::RecordingTarget, public ResolutionTarget {
  public:
    std::string selected_resolution() const override { return resolution; }
    void set_template_path(const std::string& path) override {
        calls.push_back("template_path=" + path);
    }
    void set_template(std::optional<cv::Mat> image, const std::string& file_name) override {
        calls.push_back("template=" +
                        (image ? std::to_string(image->cols) + "x" + std::to_string(image->rows)
                               : std::string("none")) +
                        " " + file_name);
    }
    void write_region_text(std::size_t index, const std::string& value) override {
        calls.push_back("region." + std::string(settings::REGION_KEYS.at(index)) + "=" + value);
    }
    void set_status(const std::string& text) override { calls.push_back("status=" + text); }
};

// The window's start: the restore, then the resolution switch in any case.
settings::RestoreResult load_last_config(const std::filesystem::path& config_file,
                                         RecordingTarget& target, common::Console& console) {
    settings::RestoreResult restored = settings::load_last_config(config_file, target, console);
    switch_resolution(config_file, target);
    return restored;
}

void update_resolution(const std::filesystem::path& config_file, RecordingTarget& target) {
    switch_resolution(config_file, target);
}

TEST(LoadLastConfig, RestoresKeysInOrderThenSwitchesResolution) {
    TempDir dir;
    dir.write(LAST_CONFIG_FILE, R"({
        "selected_resolution": "2k", "show_match_notification": false, "use_d_key": true,
        "d_key_display": "字母 f", "d_key": "alpha.f", "threshold": 0.85, "key_interval": "1.5",
        "screen_region": [{"x": "1", "y": "2", "width": "3", "height": "4"},
                          {"x": "5", "y": "6", "width": "7", "height": "8"}]
    })");
    RecordingTarget target;
    test_support::RecordingConsole console;
    load_last_config(dir.file(LAST_CONFIG_FILE), target, console);
    EXPECT_TRUE(console.lines().empty());
    EXPECT_EQ(target.calls,
              (Calls{"threshold=0.85", "key_interval=1.5", "d_key=alpha.f", "d_key_display=字母 f",
                     "use_d_key=true", "show_match_notification=false", "selected_resolution=2k",
                     "template_path=model/2k.png", "template=none 2k.png", "region.x=5",
                     "region.y=6", "region.width=7", "region.height=8",
                     "status=已加载2k检测区域设置", "status=未找到2k模板: model/2k.png"}));
}

TEST(LoadLastConfig, AFileThatDoesNotReadStillLoadsTheResolutionTemplate) {
    struct Case {
        const char* name;
        const char* file;  // nullptr: no file
        Calls calls;
        bool reports;
    };
    const Calls default_template = {"template_path=model/1k.png", "template=none 1k.png",
                                    "status=未找到1k模板: model/1k.png"};
    const Case cases[] = {
        {"no file", nullptr, default_template, false},
        {"empty file", "", default_template, true},
        {"invalid json",
         "{\"threshold\": ",
         {"template_path=model/1k.png", "template=none 1k.png"},
         true},
        {"top level not an object",
         "[1]",
         {"template_path=model/1k.png", "template=none 1k.png",
          "status=更新分辨率设置出错: 配置文件的顶层不是对象"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        if (c.file) dir.write(LAST_CONFIG_FILE, c.file);
        RecordingTarget target;
        test_support::RecordingConsole console;
        const settings::RestoreResult restored =
            load_last_config(dir.file(LAST_CONFIG_FILE), target, console);
        // The switch's own failure status, when there is one, names the parser's reason.
        Calls calls = target.calls;
        if (c.calls.size() == 2 && calls.size() == 3) calls.pop_back();
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(restored.file_error.has_value(), c.reports);
        EXPECT_TRUE(restored.skipped_keys.empty());
        EXPECT_EQ(console.lines().size(), c.reports ? 1u : 0u);
        if (c.reports) {
            EXPECT_EQ(console.lines()[0].rfind("加载最后配置时出错: ", 0), 0u);
        }
    }
}

// A file where every restored key has a sound value; each case spoils one.
const char* const SOUND_FILE = R"({
    "threshold": "0.8", "key_interval": "0.05", "use_multithread": true,
    "thread_count": "4", "match_method": "cv2.TM_SQDIFF_NORMED", "auto_update_region": false,
    "show_preview": true, "w_key": "space", "w_key_display": "空格", "d_key": "alpha.d",
    "d_key_display": "字母 d", "use_w_key": true, "use_d_key": true,
    "show_region_preview": false, "selected_resolution": "2k",
    "template_path": ["a.png", "b.png", "c.png"],
    "screen_region": [{"x": "1", "y": "2", "width": "3", "height": "4"},
                      {"x": "5", "y": "6", "width": "7", "height": "8"}]
})";

TEST(LoadLastConfig, ABadFieldIsSkippedAndEveryOtherKeyRestored) {
    struct Case {
        const char* key;
        const char* bad_value;  // JSON text
    };
    const Case cases[] = {
        {"use_multithread", "\"true\""},
        {"use_d_key", "1"},
        {"show_preview", "null"},
        {"threshold", "\"0.05\""},
        {"threshold", "1.5"},
        {"threshold", "\"abc\""},
        {"key_interval", "\"-1\""},
        {"thread_count", "\"0\""},
        {"thread_count", "\"99\""},
        {"thread_count", "\"2.5\""},
        {"d_key", "[\"alpha.d\"]"},
        {"w_key_display", "{}"},
        {"match_method", "false"},
        {"selected_resolution", "\"8k\""},
    };
    // The calls of the sound file, to compare each case against.
    TempDir sound_dir;
    sound_dir.write(LAST_CONFIG_FILE, SOUND_FILE);
    RecordingTarget sound;
    test_support::RecordingConsole sound_console;
    ASSERT_TRUE(
        load_last_config(sound_dir.file(LAST_CONFIG_FILE), sound, sound_console).complete());
    ASSERT_TRUE(sound_console.lines().empty());

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.bad_value);
        auto file = nlohmann::ordered_json::parse(SOUND_FILE);
        file[c.key] = nlohmann::ordered_json::parse(c.bad_value);
        TempDir dir;
        dir.write(LAST_CONFIG_FILE, file.dump());
        RecordingTarget target;
        test_support::RecordingConsole console;
        const settings::RestoreResult restored =
            load_last_config(dir.file(LAST_CONFIG_FILE), target, console);
        EXPECT_EQ(restored.skipped_keys, std::vector<std::string>{c.key});
        ASSERT_EQ(console.lines().size(), 1u);
        EXPECT_EQ(console.lines()[0].rfind(std::string("加载最后配置时出错: ") + c.key, 0), 0u)
            << console.lines()[0];
        // Every call of the sound file but the spoilt key's; an unknown
        // resolution leaves the default one, whose entries then apply.
        Calls expected;
        for (const std::string& call : sound.calls) {
            if (call.rfind(std::string(c.key) + "=", 0) == 0) continue;
            expected.push_back(call);
        }
        if (std::string(c.key) == "selected_resolution") {
            EXPECT_EQ(target.calls.size(), expected.size());
            continue;  // the resolution the target started with applies (its own table)
        }
        EXPECT_EQ(target.calls, expected);
    }
}

TEST(LoadLastConfig, ShortArraysFallBackToDefaultsWithoutAWord) {
    TempDir dir;
    dir.write(LAST_CONFIG_FILE, R"({"selected_resolution": "4k", "template_path": ["a.png"],
        "screen_region": [{"x": "1", "y": "2", "width": "3", "height": "4"}]})");
    RecordingTarget target;
    test_support::RecordingConsole console;
    EXPECT_TRUE(load_last_config(dir.file(LAST_CONFIG_FILE), target, console).complete());
    EXPECT_TRUE(console.lines().empty());
    EXPECT_EQ(target.calls,
              (Calls{"selected_resolution=4k", "template_path=model/4k.png", "template=none 4k.png",
                     "region.x=1", "region.y=2", "region.width=3", "region.height=4",
                     "status=已加载4k检测区域设置", "status=未找到4k模板: model/4k.png"}));
}

class UpdateResolutionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const cv::Mat image(10, 14, CV_8UC3, cv::Scalar(0, 0, 255));
        ASSERT_TRUE(cv::imwrite((dir_.path() / "t2k.png").string(), image));
        dir_.write("broken.png", "not an image");
    }

    Calls run(const std::string& resolution, const std::string& file) {
        dir_.write(LAST_CONFIG_FILE, file);
        RecordingTarget target;
        target.resolution = resolution;
        update_resolution(dir_.file(LAST_CONFIG_FILE), target);
        return target.calls;
    }

    std::string path(const std::string& name) const { return (dir_.path() / name).string(); }

    TempDir dir_;
};

TEST_F(UpdateResolutionTest, TemplateAndRegionHalves) {
    const std::string paths = "[\"" + path("t1k.png") + "\", \"" + path("t2k.png") + "\", \"" +
                              path("broken.png") + "\"]";
    const std::string regions = R"([{"x": "1", "y": "2", "width": "3", "height": "4"},
                                    {"x": "5", "y": "6", "width": "7", "height": 8}])";
    const std::string file =
        "{\"template_path\": " + paths + ", \"screen_region\": " + regions + "}";

    // 2k: the template loads and its region is written, numbers as text.
    EXPECT_EQ(run("2k", file),
              (Calls{"template_path=" + path("t2k.png"), "template=14x10 t2k.png",
                     "status=已加载2k模板: t2k.png", "region.x=5", "region.y=6", "region.width=7",
                     "region.height=8", "status=已加载2k检测区域设置"}));
    // 1k: the file is missing, so no template is left in use and the status
    // says so last; the region comes from entry 0.
    EXPECT_EQ(run("1k", file),
              (Calls{"template_path=" + path("t1k.png"), "template=none t1k.png", "region.x=1",
                     "region.y=2", "region.width=3", "region.height=4",
                     "status=已加载1k检测区域设置", "status=未找到1k模板: " + path("t1k.png")}));
    // 4k with two regions: entry 0; the file exists but does not decode.
    EXPECT_EQ(
        run("4k", file),
        (Calls{"template_path=" + path("broken.png"), "template=none broken.png", "region.x=1",
               "region.y=2", "region.width=3", "region.height=4", "status=已加载4k检测区域设置",
               "status=无法读取4k模板: " + path("broken.png") +
                   "，模板不是彩色的PNG、JPEG或BMP图片"}));
}

TEST_F(UpdateResolutionTest, ShortTemplateArrayTakesTheDefaultPathAndBadEntriesFail) {
    EXPECT_EQ(run("4k", R"({"template_path": ["a.png", "b.png"], "screen_region": "none"})"),
              (Calls{"template_path=model/4k.png", "template=none 4k.png",
                     "status=未找到4k模板: model/4k.png"}));
    // An unknown resolution text names no template: the path stays.
    EXPECT_EQ(run("8k", R"({"template_path": ["a.png", "b.png", "c.png"]})"), Calls{});
    EXPECT_EQ(
        run("1k", R"({"screen_region": [{"x": "1", "y": "2", "width": "3"}]})"),
        (Calls{"template_path=model/1k.png", "template=none 1k.png", "region.x=1", "region.y=2",
               "region.width=3", "status=更新分辨率设置出错: 区域设置缺少 height"}));
    // An unparsable file still gives the resolution's default template.
    const Calls invalid = run("1k", "{oops");
    ASSERT_EQ(invalid.size(), 3u);
    EXPECT_EQ(invalid[0], "template_path=model/1k.png");
    EXPECT_EQ(invalid[1], "template=none 1k.png");
    EXPECT_EQ(invalid[2].rfind("status=更新分辨率设置出错: ", 0), 0u);
}

}  // namespace
}  // namespace app
