#include "platform/key_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::KeyExtent;

struct EventCase {
    int virtual_key;
    int scan_code;
    KeyExtent extent;
    const char* name;
};

// What hooks see for real keyboard events and for each kind of injection.
constexpr EventCase EVENT_CASES[] = {
    {0x44, 0x20, KeyExtent::Normal, "d"},
    {0x35, 0x06, KeyExtent::Normal, "5"},
    {0x65, 0x4C, KeyExtent::Normal, "5"},     // numpad 5, NumLock on
    {0x0C, 0x4C, KeyExtent::Normal, "5"},     // numpad 5, NumLock off
    {0x26, 0x48, KeyExtent::Normal, "8"},     // numpad 8, NumLock off
    {0x26, 0x48, KeyExtent::Extended, "up"},  // arrow up
    {0x26, 0x00, KeyExtent::Normal, "up"},    // injected by virtual key only
    {0x00, 0x4C, KeyExtent::Normal, "5"},     // scan-code injection, virtual key 0
    {0x00, 0x48, KeyExtent::Extended, "up"},
    {0x00, 0x1C, KeyExtent::Extended, "enter"},  // numpad Enter
    {0x0D, 0x1C, KeyExtent::Extended, "enter"},
    {0x6F, 0x35, KeyExtent::Extended, "/"},
    {0xA0, 0x2A, KeyExtent::Normal, "shift"},
    {0xA1, 0x36, KeyExtent::Normal, "shift"},
    {0xA3, 0x1D, KeyExtent::Extended, "ctrl"},
    {0xA5, 0x38, KeyExtent::Extended, "alt"},
    {0x2E, 0x53, KeyExtent::Extended, "delete"},
    {0x2E, 0x53, KeyExtent::Normal, "."},  // numpad decimal, NumLock off
    {0x6A, 0x37, KeyExtent::Normal, "*"},
    {0x90, 0x45, KeyExtent::Extended, "num lock"},
    {0x13, 0x45, KeyExtent::Normal, "pause"},
};

TEST(KeyEventName, NamesEveryKindOfEvent) {
    for (const auto& c : EVENT_CASES) {
        const auto name = platform::key_event_name(c.virtual_key, c.scan_code, c.extent);
        ASSERT_TRUE(name.has_value()) << c.name;
        EXPECT_EQ(*name, c.name) << "vk " << c.virtual_key << " scan " << c.scan_code;
    }
}

TEST(KeyEventName, SentNamesReportTheProbeName) {
    // A key sent by name reaches hooks under the name that probing and
    // blocking use.
    const std::pair<const char*, const char*> cases[] = {
        {"w", "w"},       {"shift_l", "shift"}, {"ctrl_r", "ctrl"},
        {"alt_r", "alt"}, {"space", "space"},   {"page up", "page up"},
        {"f12", "f12"},   {"`", "`"},           {"\\", "\\"},
        {"'", "'"},       {"enter", "enter"},   {"7", "7"},
    };
    for (const auto& [sent, seen] : cases) {
        const auto key = platform::find_named_key(sent);
        ASSERT_TRUE(key.has_value()) << sent;
        EXPECT_EQ(platform::key_event_name(key->virtual_key, key->scan_code, key->extent), seen)
            << sent;
        EXPECT_EQ(platform::key_event_name(0, key->scan_code, key->extent), seen) << sent;
    }
}

TEST(KeyEventName, UnknownNamesAndCodes) {
    EXPECT_FALSE(platform::find_named_key("keypad 5"));
    EXPECT_FALSE(platform::find_named_key("W"));
    EXPECT_FALSE(platform::key_event_name(0, 0x7F, KeyExtent::Normal));
}

}  // namespace
