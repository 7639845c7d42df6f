#include "keys/key_catalogue.h"

#include <gtest/gtest.h>

namespace keys {
namespace {

TEST(KeyCatalogue, AreasAndEntryCountsInCatalogueOrder) {
    const std::pair<const char*, std::size_t> expected[] = {
        {"numpad", 16},   {"alpha", 26}, {"number", 10}, {"special", 25},
        {"function", 12}, {"edit", 6},   {"arrow", 4},   {"other", 2},
    };
    ASSERT_EQ(KEYBOARD_MAPPINGS.size(), 8u);
    std::size_t total = 0;
    for (std::size_t i = 0; i < KEYBOARD_MAPPINGS.size(); ++i) {
        EXPECT_EQ(KEYBOARD_MAPPINGS[i].name, expected[i].first);
        EXPECT_EQ(KEYBOARD_MAPPINGS[i].entries.size(), expected[i].second) << expected[i].first;
        total += KEYBOARD_MAPPINGS[i].entries.size();
    }
    EXPECT_EQ(total, 101u);
    EXPECT_EQ(VK_CODES.size(), 62u);
}

TEST(KeyCatalogue, EntriesCarryTheirFields) {
    struct Case {
        const char* area;
        const char* key;
        const char* name;
        std::optional<int> scan_code;
        bool extended;
        std::optional<int> vk_code;
        const char* display;
    };
    const Case cases[] = {
        {"numpad", "0", "keypad 0", 82, false, {}, "小键盘 0"},
        {"numpad", "/", "keypad /", 53, true, {}, "小键盘 /"},
        {"numpad", ".", "keypad .", 83, false, {}, "小键盘 ."},
        {"numpad", "enter", "enter", 28, true, {}, "小键盘 Enter"},
        {"alpha", "w", "w", {}, false, {}, "字母 w"},
        {"number", "7", "7", {}, false, {}, "主键盘 7"},
        {"special", "enter", "enter", {}, false, {}, "回车键"},
        {"special", "`", "`", {}, false, {}, "反引号键"},
        {"special", "\\", "\\", {}, false, {}, "反斜杠键"},
        {"special", "'", "'", {}, false, {}, "单引号键"},
        {"function", "f12", "f12", {}, false, {}, "F12键"},
        {"edit", "page up", "page up", {}, false, {}, "Page Up键"},
        {"arrow", "up", "up", 72, true, 38, "上箭头键"},
        {"arrow", "left", "left", 75, true, 37, "左箭头键"},
        {"other", "pause", "pause", {}, false, {}, "Pause键"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.area) + "." + c.key);
        const KeyInfo* info = find_catalogue_key(c.area, c.key);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->name, c.name);
        EXPECT_EQ(info->scan_code, c.scan_code);
        EXPECT_EQ(info->extended, c.extended);
        EXPECT_EQ(info->vk_code, c.vk_code);
        EXPECT_EQ(info->display, c.display);
    }
    EXPECT_EQ(find_catalogue_key("numpad", "keypad 5"), nullptr);
    EXPECT_EQ(find_catalogue_key("special", "esc"), nullptr);
    EXPECT_EQ(find_catalogue_key("nowhere", "w"), nullptr);
}

TEST(KeyCatalogue, IdentifiersSplitAtTheFirstDot) {
    struct Case {
        const char* identifier;
        const char* area;
        const char* key;
    };
    const Case cases[] = {
        {"alpha.w", "alpha", "w"},     {"numpad..", "numpad", "."},
        {"special..", "special", "."}, {"special.caps lock", "special", "caps lock"},
        {"a.b.c", "a", "b.c"},         {".w", "", "w"},
    };
    for (const Case& c : cases) {
        const auto parts = split_key_identifier(c.identifier);
        ASSERT_TRUE(parts.has_value()) << c.identifier;
        EXPECT_EQ(parts->area, c.area);
        EXPECT_EQ(parts->key, c.key);
        EXPECT_EQ(make_key_identifier(parts->area, parts->key), c.identifier);
    }
    EXPECT_FALSE(split_key_identifier("alphaw").has_value());
    EXPECT_FALSE(split_key_identifier("").has_value());
}

TEST(KeyCatalogue, ProbeNamesAndTheirVirtualKeyCodes) {
    struct Case {
        const char* identifier;
        const char* probe;
        std::optional<int> vk_code;
    };
    const Case cases[] = {
        {"numpad.5", "keypad 5", 101},
        {"numpad..", "keypad .", 110},
        {"numpad.enter", "keypad enter", {}},
        {"special.enter", "enter", 13},
        {"special.esc", "esc", 27},
        {"alpha.W", "w", 87},
        {"alpha.z", "z", 90},
        {"number.0", "0", 48},
        {"arrow.left", "left", 37},
        {"function.f1", "f1", {}},
        {"special.caps lock", "caps lock", {}},
    };
    for (const Case& c : cases) {
        const auto parts = split_key_identifier(c.identifier);
        ASSERT_TRUE(parts.has_value());
        const std::string probe = probe_name(parts->area, parts->key);
        EXPECT_EQ(probe, c.probe) << c.identifier;
        EXPECT_EQ(probe_vk_code(probe), c.vk_code) << c.identifier;
    }
}

}  // namespace
}  // namespace keys
