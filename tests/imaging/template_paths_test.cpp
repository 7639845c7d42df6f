#include "imaging/template_paths.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace imaging {
namespace {

TEST(TemplatePathFor, TheConfiguredPathOrTheDefaultOfAKnownResolution) {
    struct Case {
        const char* resolution;
        std::optional<std::string> configured;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"1k", std::nullopt, "model/1k.png"},
        {"2k", std::nullopt, "model/2k.png"},
        {"4k", std::nullopt, "model/4k.png"},
        {"2k", "模板/二k.png", "模板/二k.png"},
        {"4k", "", ""},  // an empty entry is the settings' choice, not a missing one
        {"8k", std::nullopt, std::nullopt},
        {"8k", "model/8k.png", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resolution);
        EXPECT_EQ(template_path_for(c.configured, c.resolution), c.expected);
    }
}

TEST(Utf8Paths, RoundTripWithoutLoss) {
    const std::string text = "模板/扣篮 2k.png";
    EXPECT_EQ(utf8_text(path_from_utf8(text)), text);
    EXPECT_EQ(utf8_file_name(path_from_utf8(text)), "扣篮 2k.png");
}

}  // namespace
}  // namespace imaging
