#include <gtest/gtest.h>

#include "platform/platform_error.h"
#include "support/fake_platform/fake_input.h"
#include "support/fake_platform/fake_key_hook.h"
#include "support/fake_platform/fake_screen.h"

namespace {

using namespace platform;
using namespace platform::fake;

TEST(FakeKeyHook, HooksSwallowDeliveredAndSentEventsUntilRemoved) {
    FakeKeyHook hook;
    const auto id = hook.add_hook([](std::string_view name) {
        return name == "5" ? HookDecision::Swallow : HookDecision::Pass;
    });
    EXPECT_EQ(hook.deliver("5"), HookDecision::Swallow);
    EXPECT_EQ(hook.deliver("6"), HookDecision::Pass);

    hook.send_scan_code(76, KeyDirection::Down);  // numpad 5
    hook.send_key("5", KeyDirection::Up);
    const auto sent = hook.sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].event_name, "5");
    EXPECT_EQ(sent[0].decision, HookDecision::Swallow);
    EXPECT_EQ(sent[1].decision, HookDecision::Swallow);

    hook.remove_hook(id);
    EXPECT_EQ(hook.deliver("5"), HookDecision::Pass);
    EXPECT_THROW(hook.send_key("keypad 5", KeyDirection::Down), PlatformError);
}

TEST(FakeInput, RecordsInjectionsAndTracksNumLock) {
    FakeInput input;
    InputRecord record;
    record.ki.wVk = 38;
    record.ki.wScan = 72;
    record.ki.dwFlags = KEY_FLAG_EXTENDED;
    EXPECT_EQ(input.send_input(1, &record, sizeof(record)), 1u);
    EXPECT_EQ(input.send_input(1, &record, 28), 0u);
    EXPECT_NE(input.get_async_key_state(38) & KEY_STATE_DOWN_BIT, 0);

    input.keybd_event(VIRTUAL_KEY_NUMLOCK, 69, 0, 0);
    input.keybd_event(VIRTUAL_KEY_NUMLOCK, 69, KEY_FLAG_KEYUP, 0);
    EXPECT_NE(input.get_key_state(VIRTUAL_KEY_NUMLOCK) & KEY_STATE_TOGGLED_BIT, 0);
    EXPECT_EQ(input.injected().size(), 3u);
}

TEST(FakeScreen, ScriptedResultsThenFill) {
    FakeScreen screen;
    screen.push_failure("gone");
    screen.set_fill({1, 2, 3, 4});
    auto grabber = screen.open_grabber();
    EXPECT_THROW(grabber->grab(0, 0, 2, 2), PlatformError);
    const auto& image = grabber->grab(-5, 3, 2, 1);
    ASSERT_EQ(image.width, 2);
    EXPECT_EQ(image.data[4], 1);
    EXPECT_EQ(image.data[7], 4);
    EXPECT_EQ(screen.requests().back(), (GrabRequest{-5, 3, 2, 1}));
}

}  // namespace
