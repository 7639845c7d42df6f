#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string_view>

#include "platform/input.h"
#include "platform/key_hook.h"
#include "platform/monitors.h"
#include "platform/platform_error.h"
#include "platform/screen_changes.h"
#include "platform/screen_grabber.h"
#include "platform/system_info.h"
#include "support/wait.h"
#include "test_windows.h"

namespace {

using platform::HookDecision;
using platform::InputRecord;
using platform::KeyDirection;
using test_support::KeyEventType;

unsigned long pixel_at(const platform::BgraImage& image, int x, int y) {
    const std::uint8_t* p =
        image.data + y * image.stride_bytes + x * platform::BGRA_BYTES_PER_PIXEL;
    return (static_cast<unsigned long>(p[2]) << 16) | (static_cast<unsigned long>(p[1]) << 8) |
           p[0];
}

// ---- screen changes -------------------------------------------------------

// Desktop Duplication where the system has it; elsewhere (Wine has no
// IDXGIOutputDuplication) no watch, and the reason in the players' words.
TEST(ScreenChanges, DuplicationWatchesOrSaysWhyNot) {
    const platform::DesktopRect region{100, 100, 64, 48};
    platform::ScreenChangeSupport support = platform::open_screen_change_watch(region);
    if (!support.watch) {
        std::printf("[ win32 ] %s\n", support.unavailable_reason.c_str());
        EXPECT_EQ(support.unavailable_reason.rfind("DXGI 桌面复制不可用：", 0), 0U)
            << support.unavailable_reason;
        return;
    }
    EXPECT_EQ(support.source, "DXGI 桌面复制");
    platform::WakeEvent wake;
    EXPECT_EQ(support.watch->wait_for_change(std::chrono::steady_clock::now(), &wake),
              platform::ChangeWait::Changed);  // nothing grabbed yet
    EXPECT_EQ(support.watch->copied_picture(), nullptr);
    wake.set();
    EXPECT_EQ(support.watch->wait_for_change(
                  std::chrono::steady_clock::now() + std::chrono::seconds(5), &wake),
              platform::ChangeWait::Woken);
}

// A region off the screen is never duplicated.
TEST(ScreenChanges, ARegionPastTheScreenHasNoWatch) {
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const platform::ScreenChangeSupport support =
        platform::open_screen_change_watch({width - 10, 0, 64, 48});
    EXPECT_EQ(support.watch, nullptr);
    EXPECT_EQ(support.unavailable_reason.rfind("DXGI 桌面复制不可用：", 0), 0U)
        << support.unavailable_reason;
}

// ---- screen grabber -------------------------------------------------------

// Windows are shared by the cases of a suite: under Wine, destroying the
// foreground window takes seconds.
class WindowsSuite : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { shared_windows = std::make_unique<test_support::TestWindows>(); }
    static void TearDownTestSuite() { shared_windows.reset(); }

    static inline std::unique_ptr<test_support::TestWindows> shared_windows;
    test_support::TestWindows& windows = *shared_windows;
};

class ScreenGrabberTest : public WindowsSuite {
  protected:
    std::unique_ptr<platform::ScreenGrabber> grabber = platform::open_screen_grabber();
};

TEST_F(ScreenGrabberTest, ReadsBackWhatAWindowPainted) {
    windows.paint(300, 200, 40, 30, 0x123456);
    windows.paint(340, 200, 40, 30, 0xFF0080);
    const auto& image = grabber->grab(290, 195, 100, 50);
    ASSERT_EQ(image.width, 100);
    ASSERT_EQ(image.height, 50);
    EXPECT_EQ(pixel_at(image, 10, 5), 0x123456u);
    EXPECT_EQ(pixel_at(image, 49, 34), 0x123456u);
    EXPECT_EQ(pixel_at(image, 50, 5), 0xFF0080u);
    EXPECT_EQ(pixel_at(image, 89, 34), 0xFF0080u);

    const auto& small = grabber->grab(340, 200, 3, 2);  // smaller: the DIB is reused
    EXPECT_EQ(small.width, 3);
    EXPECT_EQ(pixel_at(small, 2, 1), 0xFF0080u);
}

TEST_F(ScreenGrabberTest, RectanglesNotWhollyOnTheScreenAreErrors) {
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    struct Rect {
        int x, y, w, h;
    };
    const std::array<Rect, 6> rejected{{
        {-1, 0, 10, 10},
        {0, -1, 10, 10},
        {width - 9, 0, 10, 10},
        {0, height - 9, 10, 10},
        {0, 0, 0, 10},
        {0, 0, 10, -1},
    }};
    for (const auto& r : rejected) {
        EXPECT_THROW(grabber->grab(r.x, r.y, r.w, r.h), platform::PlatformError)
            << r.x << ", " << r.y << ", " << r.w << " x " << r.h;
    }
    EXPECT_EQ(grabber->grab(width - 10, height - 10, 10, 10).width, 10);
}

// ---- input ------------------------------------------------------------------

enum class Call { SendInput, KeybdEvent };

struct InjectionCase {
    const char* what;
    Call call;
    std::uint16_t virtual_key;
    std::uint16_t scan_code;
    std::uint32_t flags;
    int expected_scan_code;  // what the window must see
};

const InjectionCase INJECTION_CASES[] = {
    {"letter", Call::SendInput, 0x41, 0x1E, 0, 0x1E},
    {"digit", Call::KeybdEvent, 0x37, 0x08, 0, 0x08},
    {"arrow, SendInput", Call::SendInput, 38, 72, platform::KEY_FLAG_EXTENDED, 72},
    {"arrow, keybd_event", Call::KeybdEvent, 40, 80, platform::KEY_FLAG_EXTENDED, 80},
    {"numpad scan code", Call::SendInput, 0, 76, platform::KEY_FLAG_SCANCODE, 76},
    {"numpad Enter", Call::SendInput, 0, 28,
     platform::KEY_FLAG_SCANCODE | platform::KEY_FLAG_EXTENDED, 28},
};

class KeyboardTest : public WindowsSuite {
  protected:
    void SetUp() override {
        windows.focus_window();
        windows.clear();
    }
    void TearDown() override { hook->remove_all_hooks(); }

    void inject(const InjectionCase& c, std::uint32_t extra_flags) {
        if (c.call == Call::KeybdEvent) {
            input->keybd_event(static_cast<std::uint8_t>(c.virtual_key),
                               static_cast<std::uint8_t>(c.scan_code), c.flags | extra_flags, 0);
            return;
        }
        InputRecord record;
        record.ki.wVk = c.virtual_key;
        record.ki.wScan = c.scan_code;
        record.ki.dwFlags = c.flags | extra_flags;
        EXPECT_EQ(input->send_input(1, &record, sizeof(record)), 1u) << c.what;
    }

    bool numlock_on() {
        return (input->get_key_state(platform::VIRTUAL_KEY_NUMLOCK) &
                platform::KEY_STATE_TOGGLED_BIT) != 0;
    }

    void tap(const char* name) {
        hook->send_key(name, KeyDirection::Down);
        hook->send_key(name, KeyDirection::Up);
    }

    void tap_scan_code(int scan_code) {
        hook->send_scan_code(scan_code, KeyDirection::Down);
        hook->send_scan_code(scan_code, KeyDirection::Up);
    }

    // The user's keyboard: events without the marker of this program's own
    // injections, which hooks may swallow.
    void user_key(int virtual_key, KeyDirection direction) {
        input->keybd_event(static_cast<std::uint8_t>(virtual_key), 0,
                           direction == KeyDirection::Up ? platform::KEY_FLAG_KEYUP : 0, 0);
    }
    void user_tap(int virtual_key) {
        user_key(virtual_key, KeyDirection::Down);
        user_key(virtual_key, KeyDirection::Up);
    }
    void user_tap_scan_code(int scan_code) {
        for (const std::uint32_t up : {0U, platform::KEY_FLAG_KEYUP}) {
            InputRecord record;
            record.ki.wScan = static_cast<std::uint16_t>(scan_code);
            record.ki.dwFlags = platform::KEY_FLAG_SCANCODE | up;
            input->send_input(1, &record, sizeof(record));
        }
    }

    // A key no test hook swallows: once it has arrived, every event sent
    // before it has been delivered or swallowed.
    void wait_for_marker() {
        tap("m");
        ASSERT_TRUE(windows.wait_for_key(KeyEventType::Release, 'M'));
    }

    std::unique_ptr<platform::Input> input = platform::open_input();
    std::unique_ptr<platform::KeyHook> hook = platform::open_key_hook();
};

TEST_F(KeyboardTest, InjectedKeysReachTheForegroundWindow) {
    for (const auto& c : INJECTION_CASES) {
        windows.clear();
        inject(c, 0);
        inject(c, platform::KEY_FLAG_KEYUP);
        EXPECT_TRUE(windows.wait_for_scan_code(KeyEventType::Press, c.expected_scan_code))
            << c.what;
        EXPECT_TRUE(windows.wait_for_scan_code(KeyEventType::Release, c.expected_scan_code))
            << c.what;
    }
}

TEST_F(KeyboardTest, RecordOfTheWrongSizeIsRejected) {
    InputRecord record;
    record.ki.wVk = 0x41;
    EXPECT_EQ(input->send_input(1, &record, sizeof(record) - 8), 0u);
}

TEST_F(KeyboardTest, AsyncKeyStateFollowsPressesAndReleases) {
    auto down = [&](int vk) {
        return (input->get_async_key_state(vk) & platform::KEY_STATE_DOWN_BIT) != 0;
    };
    for (const int vk : {0x44, 0x35, 0x26}) {
        EXPECT_FALSE(down(vk)) << vk;
        input->keybd_event(static_cast<std::uint8_t>(vk), 0, 0, 0);
        EXPECT_TRUE(test_support::wait_until([&] { return down(vk); })) << vk;
        input->keybd_event(static_cast<std::uint8_t>(vk), 0, platform::KEY_FLAG_KEYUP, 0);
        EXPECT_TRUE(test_support::wait_until([&] { return !down(vk); })) << vk;
    }
}

TEST_F(KeyboardTest, NumLockTogglesAndReadsBack) {
    for (int i = 0; i < 2; ++i) {
        const bool before = numlock_on();
        input->keybd_event(platform::VIRTUAL_KEY_NUMLOCK, 69, 0, 0);
        input->keybd_event(platform::VIRTUAL_KEY_NUMLOCK, 69, platform::KEY_FLAG_KEYUP, 0);
        EXPECT_TRUE(test_support::wait_until([&] { return numlock_on() != before; }));
    }
}

// Catalogue names and the virtual key the window must receive.
const std::pair<const char*, int> NAMED_KEYS[] = {
    {"a", 'A'},
    {"z", 'Z'},
    {"0", '0'},
    {"9", '9'},
    {"tab", VK_TAB},
    {"shift_l", VK_SHIFT},
    {"shift_r", VK_SHIFT},
    {"ctrl_r", VK_CONTROL},
    {"alt_l", VK_MENU},
    {"enter", VK_RETURN},
    {"space", VK_SPACE},
    {"backspace", VK_BACK},
    {"`", VK_OEM_3},
    {"-", VK_OEM_MINUS},
    {"=", VK_OEM_PLUS},
    {"[", VK_OEM_4},
    {"]", VK_OEM_6},
    {"\\", VK_OEM_5},
    {";", VK_OEM_1},
    {"'", VK_OEM_7},
    {",", VK_OEM_COMMA},
    {".", VK_OEM_PERIOD},
    {"/", VK_OEM_2},
    {"f1", VK_F1},
    {"f12", VK_F12},
    {"insert", VK_INSERT},
    {"delete", VK_DELETE},
    {"home", VK_HOME},
    {"end", VK_END},
    {"page up", VK_PRIOR},
    {"page down", VK_NEXT},
    {"pause", VK_PAUSE},
};

TEST_F(KeyboardTest, EveryNameReachesTheWindowAsItsKey) {
    for (const auto& [name, vk] : NAMED_KEYS) {
        windows.clear();
        tap(name);
        EXPECT_TRUE(windows.wait_for_key(KeyEventType::Press, vk)) << name;
        EXPECT_TRUE(windows.wait_for_key(KeyEventType::Release, vk)) << name;
    }
    EXPECT_THROW(hook->send_key("keypad 5", KeyDirection::Down), platform::PlatformError);
    EXPECT_THROW(hook->send_scan_code(0x7F, KeyDirection::Down), platform::PlatformError);
}

TEST_F(KeyboardTest, NumpadScanCodesReachTheWindow) {
    for (const int scan_code : {82, 79, 80, 81, 75, 76, 77, 71, 72, 73, 55, 78, 74, 83}) {
        windows.clear();
        tap_scan_code(scan_code);
        EXPECT_TRUE(windows.wait_for_scan_code(KeyEventType::Press, scan_code)) << scan_code;
    }
}

HookDecision swallow_only(std::string_view blocked, std::string_view name) {
    return name == blocked ? HookDecision::Swallow : HookDecision::Pass;
}

TEST_F(KeyboardTest, HookSwallowsOnlyItsKeyUntilRemoved) {
    const auto id = hook->add_hook([](std::string_view name) { return swallow_only("d", name); });
    user_tap('D');
    user_tap('E');
    wait_for_marker();
    EXPECT_FALSE(windows.received_key('D'));
    EXPECT_TRUE(windows.received_key('E'));

    hook->remove_hook(id);
    windows.clear();
    user_tap('D');
    EXPECT_TRUE(windows.wait_for_key(KeyEventType::Press, 'D'));
    EXPECT_TRUE(windows.wait_for_key(KeyEventType::Release, 'D'));
}

// Events that this program injects carry the marker, which every hook lets
// pass: a key-up of ours is never swallowed by a block of the same key.
TEST_F(KeyboardTest, OwnInjectedKeysPassASwallowingHook) {
    hook->add_hook([](std::string_view name) { return swallow_only("d", name); });
    tap("d");
    EXPECT_TRUE(windows.wait_for_key(KeyEventType::Press, 'D'));
    EXPECT_TRUE(windows.wait_for_key(KeyEventType::Release, 'D'));
    windows.clear();
    user_tap('D');
    wait_for_marker();
    EXPECT_FALSE(windows.received_key('D'));
}

// The capture hotkey: one report per press (auto-repeat ignored), only its
// own key swallowed, and the key reaches the window again once removed.
TEST_F(KeyboardTest, HotkeyReportsEachPressOnceAndTakesOnlyItsKey) {
    std::atomic<int> presses{0};
    const auto id = hook->add_hotkey("f8", [&presses] { ++presses; });
    // The user's F8 (this program's own injections always pass every hook).
    user_key(VK_F8, KeyDirection::Down);
    user_key(VK_F8, KeyDirection::Down);  // as auto-repeat sends it
    user_key(VK_F8, KeyDirection::Up);
    user_tap('E');
    wait_for_marker();
    EXPECT_EQ(presses.load(), 1);
    EXPECT_FALSE(windows.received_key(VK_F8));
    EXPECT_TRUE(windows.received_key('E'));
    user_tap(VK_F8);
    wait_for_marker();
    EXPECT_EQ(presses.load(), 2);

    hook->remove_hook(id);
    windows.clear();
    user_tap(VK_F8);
    EXPECT_TRUE(windows.wait_for_key(KeyEventType::Press, VK_F8));
    EXPECT_EQ(presses.load(), 2);
}

TEST_F(KeyboardTest, DigitHookSwallowsMainRowAndNumpadByScanCode) {
    hook->add_hook([](std::string_view name) { return swallow_only("5", name); });
    for (int round = 0; round < 2; ++round) {  // NumLock in both states
        windows.clear();
        user_tap('5');
        user_tap_scan_code(76);
        wait_for_marker();
        for (const auto& key : windows.received()) {
            EXPECT_NE(key.scan_code, 0x06) << "main-row 5 passed";
            EXPECT_NE(key.scan_code, 76) << "numpad 5 passed";
        }
        input->keybd_event(platform::VIRTUAL_KEY_NUMLOCK, 69, 0, 0);
        input->keybd_event(platform::VIRTUAL_KEY_NUMLOCK, 69, platform::KEY_FLAG_KEYUP, 0);
    }
}

TEST_F(KeyboardTest, RemoveAllHooksLetsEverythingPass) {
    hook->add_hook([](std::string_view name) { return swallow_only("d", name); });
    hook->add_hook([](std::string_view name) { return swallow_only("5", name); });
    hook->remove_all_hooks();
    user_tap('D');
    user_tap('5');
    EXPECT_TRUE(windows.wait_for_key(KeyEventType::Press, 'D'));
    EXPECT_TRUE(windows.wait_for_key(KeyEventType::Press, '5'));
}

// ---- monitors and system information ----------------------------------------

TEST(Monitors, PrimaryMonitorFirstAtTheOrigin) {
    const auto monitors = platform::open_monitor_enumerator()->enumerate_monitors();
    ASSERT_FALSE(monitors.empty());
    EXPECT_EQ(monitors[0].x, 0);
    EXPECT_EQ(monitors[0].y, 0);
    EXPECT_EQ(monitors[0].width, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(monitors[0].height, GetSystemMetrics(SM_CYSCREEN));
}

TEST(SystemInfo, ReportsProcessorsAndRegistryName) {
    auto info = platform::open_system_info();
    EXPECT_GE(info->logical_processor_count(), 1);
    const auto registry = info->registry_processor_name();
    ASSERT_TRUE(registry.has_value());
    EXPECT_FALSE(registry->empty());
    EXPECT_EQ(info->processor_description(), registry);
}

}  // namespace
