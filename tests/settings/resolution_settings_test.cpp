// What the settings file says for a resolution, read without loading anything.
#include "settings/settings_file.h"
#include "support/settings_test_support.h"

namespace settings {
namespace {

using testing::TempDir;

using Region = std::array<std::optional<std::string>, REGION_KEYS.size()>;

// Each row gives the path, the four region values and the error together, because an error does
// not discard what was read before it.
TEST(ReadResolutionSettings, TemplatePathRegionAndWhereReadingStopped) {
    struct Case {
        const char* name;
        const char* file;  // nullptr: no file
        const char* resolution;
        std::optional<std::string> template_path;
        Region region;
        std::optional<std::string> error;
    };
    // The second x is a number, not a text, and is still expected as "5".
    const char* regions = R"("screen_region": [{"x": "1", "y": "2", "width": "3", "height": "4"},
                                               {"x": 5, "y": "6", "width": "7", "height": "8"}])";
    const std::string both =
        std::string("{\"template_path\": [\"a.png\", \"b.png\"], ") + regions + "}";
    // Both arrays have two entries. 2k takes the second of each; 4k lies past their end, so it
    // gets its default path and region entry 0. 8k is not a known resolution and has no default
    // path, hence nullopt, yet it also gets region entry 0. The rows point into `both`, which has
    // to outlive them.
    const Case cases[] = {
        {"no file", nullptr, "2k", "model/2k.png", {}, std::nullopt},
        {"entry of the resolution, numbers as text", both.c_str(), "2k", "b.png",
         Region{"5", "6", "7", "8"}, std::nullopt},
        {"short arrays: default path, region entry 0", both.c_str(), "4k", "model/4k.png",
         Region{"1", "2", "3", "4"}, std::nullopt},
        {"unknown resolution keeps the path, region entry 0", both.c_str(), "8k", std::nullopt,
         Region{"1", "2", "3", "4"}, std::nullopt},
        {"missing region key stops after the keys before it",
         R"({"screen_region": [{"x": "1", "y": "2", "width": "3"}]})", "1k", "model/1k.png",
         Region{"1", "2", "3", std::nullopt}, "区域设置缺少 height"},
        {"region entry not an object",
         R"({"screen_region": [7]})",
         "1k",
         "model/1k.png",
         {},
         "区域设置不是对象: 7"},
        {"path entry not a text: the default path still applies",
         R"({"template_path": [1]})",
         "1k",
         "model/1k.png",
         {},
         "模板路径不是文本: 1"},
        {"top level not an object", "[1]", "1k", "model/1k.png", {}, "配置文件的顶层不是对象"},
        {"empty file", "", "2k", "model/2k.png", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        if (c.file) dir.write(LAST_CONFIG_FILE, c.file);
        const ResolutionSettings read =
            read_resolution_settings(dir.file(LAST_CONFIG_FILE), c.resolution);
        EXPECT_EQ(read.template_path, c.template_path);
        EXPECT_EQ(read.region, c.region);
        EXPECT_EQ(read.error, c.error);
        // Height is the last key read and reading stops at the first missing one, so a height
        // means that all four values are there. With "1", "2", "3" and no height, region_read() is
        // false.
        EXPECT_EQ(read.region_read(), c.region[3].has_value());
    }
}

}  // namespace
}  // namespace settings
