#include <gtest/gtest.h>

#include "platform/input.h"

#include <X11/keysym.h>

#include "lock_keys.h"
#include "support/wait.h"
#include "test_client.h"

namespace {

using platform::InputRecord;
using test_support::KeyEventType;
using test_support::Lock;
using test_support::ReceivedKey;

enum class Call { SendInput, KeybdEvent };

struct InjectionCase {
    const char* what;
    Call call;
    std::uint16_t virtual_key;
    std::uint16_t scan_code;
    std::uint32_t flags;  // without KEY_FLAG_KEYUP
    KeySym expected;
};

// Each kind of injection the virtual keyboard makes, with NumLock on.
const InjectionCase INJECTION_CASES[] = {
    {"letter", Call::SendInput, 0x41, 0, 0, XK_a},
    {"digit", Call::KeybdEvent, 0x37, 0, 0, XK_7},
    {"arrow, SendInput", Call::SendInput, 38, 72, platform::KEY_FLAG_EXTENDED, XK_Up},
    {"arrow, keybd_event", Call::KeybdEvent, 40, 80, platform::KEY_FLAG_EXTENDED, XK_Down},
    {"numpad scan code", Call::SendInput, 0, 76, platform::KEY_FLAG_SCANCODE, XK_KP_5},
    {"numpad Enter", Call::SendInput, 0, 28,
     platform::KEY_FLAG_SCANCODE | platform::KEY_FLAG_EXTENDED, XK_KP_Enter},
};

class InputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        client.focus_window();
        ASSERT_TRUE(test_support::set_lock(*input, test_support::VK_CAPS_LOCK, Lock::Off));
        set_numlock(true);
    }

    bool numlock_on() {
        return (input->get_key_state(platform::VIRTUAL_KEY_NUMLOCK) &
                platform::KEY_STATE_TOGGLED_BIT) != 0;
    }

    void set_numlock(bool on) {
        ASSERT_TRUE(test_support::set_lock(*input, platform::VIRTUAL_KEY_NUMLOCK,
                                           on ? Lock::On : Lock::Off));
    }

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

    test_support::TestClient client;
    std::unique_ptr<platform::Input> input = platform::open_input();
};

TEST_F(InputTest, InjectedKeysReachTheFocusedWindow) {
    for (const auto& c : INJECTION_CASES) {
        client.clear();
        inject(c, 0);
        inject(c, platform::KEY_FLAG_KEYUP);
        EXPECT_TRUE(client.wait_for({KeyEventType::Press, c.expected})) << c.what;
        EXPECT_TRUE(client.wait_for({KeyEventType::Release, c.expected})) << c.what;
    }
}

TEST_F(InputTest, NumpadScanCodesFollowNumLock) {
    set_numlock(false);
    inject({"numpad 8", Call::SendInput, 0, 72, platform::KEY_FLAG_SCANCODE, 0}, 0);
    inject({"numpad 8", Call::SendInput, 0, 72, platform::KEY_FLAG_SCANCODE, 0},
           platform::KEY_FLAG_KEYUP);
    EXPECT_TRUE(client.wait_for({KeyEventType::Press, XK_KP_Up}));
    set_numlock(true);
}

TEST_F(InputTest, RecordOfTheWrongSizeIsRejected) {
    InputRecord record;
    record.ki.wVk = 0x41;
    EXPECT_EQ(input->send_input(1, &record, sizeof(record) - 8), 0u);
}

TEST_F(InputTest, AsyncKeyStateFollowsPressesAndReleases) {
    struct Probe {
        std::uint16_t sent;  // virtual key injected
        int probed;          // virtual key asked for
    };
    const Probe probes[] = {{0x44, 0x44}, {0x35, 0x35}, {0xA0, 0x10}, {0x26, 0x26}};
    auto down = [&](int vk) {
        return (input->get_async_key_state(vk) & platform::KEY_STATE_DOWN_BIT) != 0;
    };
    for (const auto& p : probes) {
        EXPECT_FALSE(down(p.probed)) << p.probed;
        input->keybd_event(static_cast<std::uint8_t>(p.sent), 0, 0, 0);
        EXPECT_TRUE(test_support::wait_until([&] { return down(p.probed); })) << p.probed;
        input->keybd_event(static_cast<std::uint8_t>(p.sent), 0, platform::KEY_FLAG_KEYUP, 0);
        EXPECT_TRUE(test_support::wait_until([&] { return !down(p.probed); })) << p.probed;
    }
}

TEST_F(InputTest, NumLockTogglesAndReadsBack) {
    ASSERT_TRUE(numlock_on());
    set_numlock(false);
    EXPECT_FALSE(numlock_on());
    set_numlock(true);
    EXPECT_TRUE(numlock_on());
}

}  // namespace
