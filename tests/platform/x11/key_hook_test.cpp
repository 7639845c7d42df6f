#include <gtest/gtest.h>

#include "platform/key_hook.h"

#include <X11/keysym.h>

#include <atomic>
#include <string>

#include "lock_keys.h"
#include "platform/input.h"
#include "platform/platform_error.h"
#include "platform/x11/x_display.h"
#include "support/wait.h"
#include "test_client.h"

namespace {

using platform::HookDecision;
using platform::KeyDirection;
using test_support::KeyEventType;
using test_support::Lock;
using test_support::ReceivedKey;

// Every name that the catalogue sends by name, and the key its label names.
const std::pair<const char*, KeySym> NAMED_KEYS[] = {
    {"a", XK_a},
    {"m", XK_m},
    {"z", XK_z},
    {"0", XK_0},
    {"5", XK_5},
    {"9", XK_9},
    {"tab", XK_Tab},
    {"caps lock", XK_Caps_Lock},
    {"shift", XK_Shift_L},
    {"shift_l", XK_Shift_L},
    {"shift_r", XK_Shift_R},
    {"ctrl", XK_Control_L},
    {"ctrl_l", XK_Control_L},
    {"ctrl_r", XK_Control_R},
    {"alt", XK_Alt_L},
    {"alt_l", XK_Alt_L},
    {"enter", XK_Return},
    {"space", XK_space},
    {"backspace", XK_BackSpace},
    {"`", XK_grave},
    {"-", XK_minus},
    {"=", XK_equal},
    {"[", XK_bracketleft},
    {"]", XK_bracketright},
    {"\\", XK_backslash},
    {";", XK_semicolon},
    {"'", XK_apostrophe},
    {",", XK_comma},
    {".", XK_period},
    {"/", XK_slash},
    {"f1", XK_F1},
    {"f5", XK_F5},
    {"f12", XK_F12},
    {"insert", XK_Insert},
    {"delete", XK_Delete},
    {"home", XK_Home},
    {"end", XK_End},
    {"page up", XK_Prior},
    {"page down", XK_Next},
    {"scroll lock", XK_Scroll_Lock},
    {"pause", XK_Pause},
};

// The numpad scan codes (NumLock on), sent without the extended flag.
const std::pair<int, KeySym> NUMPAD_SCAN_CODES[] = {
    {82, XK_KP_0},        {79, XK_KP_1},       {80, XK_KP_2},        {81, XK_KP_3},
    {75, XK_KP_4},        {76, XK_KP_5},       {77, XK_KP_6},        {71, XK_KP_7},
    {72, XK_KP_8},        {73, XK_KP_9},       {55, XK_KP_Multiply}, {78, XK_KP_Add},
    {74, XK_KP_Subtract}, {83, XK_KP_Decimal}, {53, XK_slash},  // without the extended flag this is
                                                                // the main-keyboard slash
};

HookDecision swallow_only(std::string_view blocked, std::string_view name) {
    return name == blocked ? HookDecision::Swallow : HookDecision::Pass;
}

class KeyHookTest : public ::testing::Test {
  protected:
    void SetUp() override {
        client.focus_window();
        ASSERT_TRUE(test_support::set_lock(*input, test_support::VK_CAPS_LOCK, Lock::Off));
        set_numlock(true);
    }

    void TearDown() override { hook->remove_all_hooks(); }

    void set_numlock(bool on) {
        ASSERT_TRUE(test_support::set_lock(*input, platform::VIRTUAL_KEY_NUMLOCK,
                                           on ? Lock::On : Lock::Off));
    }

    void tap(const char* name) {
        hook->send_key(name, KeyDirection::Down);
        hook->send_key(name, KeyDirection::Up);
    }

    void tap_scan_code(int scan_code) {
        hook->send_scan_code(scan_code, KeyDirection::Down);
        hook->send_scan_code(scan_code, KeyDirection::Up);
    }

    // Taps a key that no test hook swallows and waits for it: every event
    // sent before it has been delivered or swallowed by then.
    void wait_for_marker() {
        tap("m");
        ASSERT_TRUE(client.wait_for({KeyEventType::Release, XK_m}));
    }

    // Whether a press of the key reached the window. Swallowing is about
    // presses: on X11 the release of a swallowed key may pass (see the hook).
    bool received(KeySym keysym) {
        client.pump();
        for (const auto& key : client.received()) {
            if (key.keysym == keysym && key.type == KeyEventType::Press) return true;
        }
        return false;
    }

    test_support::TestClient client;
    std::unique_ptr<platform::KeyHook> hook = platform::open_key_hook();
    std::unique_ptr<platform::Input> input = platform::open_input();
};

TEST_F(KeyHookTest, EveryNameReachesTheWindowAsItsKey) {
    for (const auto& [name, keysym] : NAMED_KEYS) {
        client.clear();
        tap(name);
        EXPECT_TRUE(client.wait_for({KeyEventType::Press, keysym})) << name;
        EXPECT_TRUE(client.wait_for({KeyEventType::Release, keysym})) << name;
        // A second tap leaves Caps Lock and Scroll Lock as they were.
        if (keysym == XK_Caps_Lock || keysym == XK_Scroll_Lock) tap(name);
    }
}

TEST_F(KeyHookTest, NumpadScanCodesReachTheWindow) {
    for (const auto& [scan_code, keysym] : NUMPAD_SCAN_CODES) {
        client.clear();
        tap_scan_code(scan_code);
        EXPECT_TRUE(client.wait_for({KeyEventType::Press, keysym})) << scan_code;
    }
}

TEST_F(KeyHookTest, UnknownNamesAndScanCodesAreErrors) {
    EXPECT_THROW(hook->send_key("keypad 5", KeyDirection::Down), platform::PlatformError);
    EXPECT_THROW(hook->send_key("D", KeyDirection::Down), platform::PlatformError);
    EXPECT_THROW(hook->send_scan_code(0x7F, KeyDirection::Down), platform::PlatformError);
}

TEST_F(KeyHookTest, HoldingASwallowedKeyLeavesOtherKeysAlone) {
    const auto id = hook->add_hook([](std::string_view name) { return swallow_only("d", name); });
    hook->send_key("d", KeyDirection::Down);  // held, as a player's finger holds it
    tap("e");
    tap("w");
    wait_for_marker();
    hook->send_key("d", KeyDirection::Up);
    EXPECT_FALSE(received(XK_d));
    EXPECT_TRUE(received(XK_e));
    EXPECT_TRUE(received(XK_w));
    hook->remove_hook(id);
}

TEST_F(KeyHookTest, SwallowsOnlyItsKeyUntilRemoved) {
    const auto id = hook->add_hook([](std::string_view name) { return swallow_only("d", name); });
    tap("d");
    tap("e");
    wait_for_marker();
    EXPECT_FALSE(received(XK_d));
    EXPECT_TRUE(received(XK_e));

    hook->remove_hook(id);
    client.clear();
    tap("d");
    EXPECT_TRUE(client.wait_for({KeyEventType::Press, XK_d}));
    EXPECT_TRUE(client.wait_for({KeyEventType::Release, XK_d}));
}

// The capture hotkey: each press is reported from the facility's thread
// whichever window has the focus; F8 itself is swallowed, other keys pass.
TEST_F(KeyHookTest, HotkeyReportsPressesAndTakesOnlyItsKey) {
    std::atomic<int> presses{0};
    const auto id = hook->add_hotkey("f8", [&presses] { ++presses; });
    tap("f8");
    tap("a");
    wait_for_marker();
    EXPECT_TRUE(test_support::wait_until([&] { return presses.load() == 1; }));
    EXPECT_FALSE(received(XK_F8));
    EXPECT_TRUE(received(XK_a));
    tap("f8");
    EXPECT_TRUE(test_support::wait_until([&] { return presses.load() == 2; }));

    hook->remove_hook(id);
    client.clear();
    tap("f8");
    EXPECT_TRUE(client.wait_for({KeyEventType::Press, XK_F8}));
    EXPECT_EQ(presses.load(), 2);
    EXPECT_THROW(hook->add_hotkey("no such key", [] {}), platform::PlatformError);
}

TEST_F(KeyHookTest, DigitHookSwallowsMainRowAndKeypadWithNumLockOnAndOff) {
    hook->add_hook([](std::string_view name) { return swallow_only("5", name); });
    for (const bool numlock : {true, false}) {
        set_numlock(numlock);
        client.clear();
        tap("5");
        tap_scan_code(76);
        wait_for_marker();
        EXPECT_FALSE(received(XK_5)) << numlock;
        EXPECT_FALSE(received(XK_KP_5)) << numlock;
        EXPECT_FALSE(received(XK_KP_Begin)) << numlock;
    }
    set_numlock(true);
}

TEST_F(KeyHookTest, OverlappingHooksKeepTheKeyUntilTheLastIsRemoved) {
    auto block_d = [](std::string_view name) { return swallow_only("d", name); };
    const auto first = hook->add_hook(block_d);
    const auto second = hook->add_hook(block_d);
    hook->remove_hook(first);
    tap("d");
    wait_for_marker();
    EXPECT_FALSE(received(XK_d));
    hook->remove_hook(second);
    tap("d");
    EXPECT_TRUE(client.wait_for({KeyEventType::Press, XK_d}));
}

TEST_F(KeyHookTest, RemoveAllLeavesNoGrab) {
    hook->add_hook([](std::string_view name) { return swallow_only("d", name); });
    hook->add_hook([](std::string_view name) { return swallow_only("5", name); });
    hook->remove_all_hooks();

    // Another client can now grab those keys, and they reach the window.
    Display* other = client.display();
    for (const KeySym keysym : {XK_d, XK_5, XK_KP_5}) {
        const KeyCode keycode = XKeysymToKeycode(other, keysym);
        platform::x11::ErrorTrap trap(other);
        XGrabKey(other, keycode, AnyModifier, DefaultRootWindow(other), False, GrabModeAsync,
                 GrabModeAsync);
        EXPECT_EQ(trap.sync_and_check(), Success) << test_support::keysym_name(keysym);
        XUngrabKey(other, keycode, AnyModifier, DefaultRootWindow(other));
    }
    tap("d");
    tap("5");
    EXPECT_TRUE(client.wait_for({KeyEventType::Press, XK_d}));
    EXPECT_TRUE(client.wait_for({KeyEventType::Press, XK_5}));
}

TEST_F(KeyHookTest, GrabConflictWithAnotherClientIsReported) {
    Display* other = client.display();
    const KeyCode q = XKeysymToKeycode(other, XK_q);
    XGrabKey(other, q, AnyModifier, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
    XSync(other, False);

    EXPECT_THROW(hook->add_hook([](std::string_view name) {
        return name == "q" || name == "w" ? HookDecision::Swallow : HookDecision::Pass;
    }),
                 platform::PlatformError);

    // Nothing of the failed hook stays behind: W still reaches the window.
    tap("w");
    EXPECT_TRUE(client.wait_for({KeyEventType::Press, XK_w}));

    XUngrabKey(other, q, AnyModifier, DefaultRootWindow(other));
    XSync(other, False);
    const auto id = hook->add_hook([](std::string_view name) { return swallow_only("q", name); });
    hook->remove_hook(id);
}

}  // namespace
