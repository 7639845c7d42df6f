// The start-up restore and the resolution switch of the control window, on
// real settings files, with the window's state recorded.
#include <opencv2/imgcodecs.hpp>

#include "app/control/resolution_switch.h"
#include "settings/settings_file.h"
#include "settings/settings_test_support.h"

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

// The window's start: the restore, then the resolution switch unless it failed.
void load_last_config(const std::filesystem::path& config_file, RecordingTarget& target,
                      common::Console& console) {
    if (settings::load_last_config(config_file, target, console)) {
        switch_resolution(config_file, target);
    }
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
    common::RecordingConsole console;
    load_last_config(dir.file(LAST_CONFIG_FILE), target, console);
    EXPECT_TRUE(console.lines().empty());
    EXPECT_EQ(target.calls,
              (Calls{"threshold=0.85", "key_interval=1.5", "d_key=alpha.f", "d_key_display=字母 f",
                     "use_d_key=true", "show_match_notification=false", "selected_resolution=2k",
                     "template_path=model/2k.png", "template=none 2k.png", "region.x=5",
                     "region.y=6", "region.width=7", "region.height=8",
                     "status=已加载2k检测区域设置", "status=未找到2k模板: model/2k.png"}));
}

TEST(LoadLastConfig, FailuresStopTheRestoreAndKeepEarlierValues) {
    struct Case {
        const char* name;
        const char* file;  // nullptr: no file
        Calls calls;
        bool reports;
    };
    const Case cases[] = {
        // Without a file the default template path of the resolution applies.
        {"no file",
         nullptr,
         {"template_path=model/1k.png", "template=none 1k.png",
          "status=未找到1k模板: model/1k.png"},
         false},
        {"invalid json", "{\"threshold\": ", {}, true},
        {"top level not an object", "[1]", {}, true},
        {"non-boolean flag",
         R"({"use_w_key": "yes", "threshold": "0.7", "use_v_key": true})",
         {"threshold=0.7"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        if (c.file) dir.write(LAST_CONFIG_FILE, c.file);
        RecordingTarget target;
        common::RecordingConsole console;
        load_last_config(dir.file(LAST_CONFIG_FILE), target, console);
        EXPECT_EQ(target.calls, c.calls);
        EXPECT_EQ(console.lines().size(), c.reports ? 1u : 0u);
        if (c.reports) {
            EXPECT_EQ(console.lines()[0].rfind("加载最后配置时出错: ", 0), 0u);
        }
    }
}

class UpdateResolutionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const cv::Mat image(5, 7, CV_8UC3, cv::Scalar(0, 0, 255));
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
              (Calls{"template_path=" + path("t2k.png"), "template=7x5 t2k.png",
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
               "status=无法读取4k模板: " + path("broken.png")}));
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
    const Calls invalid = run("1k", "{oops");
    ASSERT_EQ(invalid.size(), 1u);
    EXPECT_EQ(invalid[0].rfind("status=更新分辨率设置出错: ", 0), 0u);
}

}  // namespace
}  // namespace app
