#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "fake_keyboard.h"
#include "keys/Keyboard_interface.h"
#include "platform/platform_error.h"

namespace keys {
namespace {

using platform::HookDecision;
using platform::KeyDirection;
using platform::fake::InjectedKey;
using platform::fake::InjectionCall;
using platform::fake::SentKey;
using platform::fake::ToggleState;
using Lines = std::vector<std::string>;

constexpr auto SI = InjectionCall::SendInput;
constexpr auto KE = InjectionCall::KeybdEvent;
constexpr auto DOWN = KeyDirection::Down;
constexpr auto UP = KeyDirection::Up;

SentKey by_name(const char* name, const char* event_name, KeyDirection direction) {
    return {name, std::nullopt, event_name, direction, HookDecision::Pass};
}
SentKey by_scan(int scan_code, const char* event_name, KeyDirection direction) {
    return {"", scan_code, event_name, direction, HookDecision::Pass};
}

class VirtualKeyboardTest : public ::testing::Test {
  protected:
    testing::FakeDevices fake;
    VirtualKeyboard keyboard{fake.devices()};
};

enum class Step { Press, ReleaseAfterPress, ReleaseOnly };

struct InjectionCase {
    const char* area;
    const char* key;
    Step step;
    std::vector<InjectedKey> injected;
    std::vector<SentKey> sent;
    std::string line;
    std::vector<PressedKeyEntry> recorded;
};

// Every injection path with the events, console line and record of a press and
// of a release; "ReleaseAfterPress" checks only what the release did.
TEST(VirtualKeyboard, EachPathInjectsPrintsAndRecordsItsKey) {
    const InjectionCase cases[] = {
        {"arrow",
         "up",
         Step::Press,
         {{SI, 38, 72, 1}},
         {},
         "使用扩展扫描码 72 按下方向键 上箭头键",
         {{"up", 72, 38, true}}},
        {"arrow",
         "up",
         Step::ReleaseAfterPress,
         {{SI, 38, 72, 3}},
         {},
         "使用扩展扫描码 72 释放方向键 上箭头键",
         {}},
        {"arrow",
         "left",
         Step::Press,
         {{SI, 37, 75, 1}},
         {},
         "使用扩展扫描码 75 按下方向键 左箭头键",
         {{"left", 75, 37, true}}},
        {"numpad",
         "enter",
         Step::Press,
         {{SI, 0, 28, 9}},
         {},
         "使用扩展扫描码 28 按下 小键盘 Enter",
         {{"enter", 28, std::nullopt, true}}},
        {"numpad",
         "enter",
         Step::ReleaseAfterPress,
         {{SI, 0, 28, 11}},
         {},
         "使用扩展扫描码 28 释放 小键盘 Enter",
         {}},
        {"numpad",
         "5",
         Step::Press,
         {},
         {by_scan(76, "5", DOWN)},
         "使用扫描码 76 按下 小键盘 5",
         {{"keypad 5", 76, std::nullopt, false}}},
        {"numpad",
         ".",
         Step::ReleaseAfterPress,
         {},
         {by_scan(83, ".", UP)},
         "使用扫描码 83 释放 小键盘 .",
         {}},
        {"alpha",
         "w",
         Step::Press,
         {},
         {by_name("w", "w", DOWN)},
         "使用键名 w 按下 字母 w",
         {{"w", std::nullopt, std::nullopt, false}}},
        {"special",
         "shift_l",
         Step::ReleaseAfterPress,
         {},
         {by_name("shift_l", "shift", UP)},
         "使用键名 shift_l 释放 左Shift键",
         {}},
        {"edit",
         "page up",
         Step::Press,
         {},
         {by_name("page up", "page up", DOWN)},
         "使用键名 page up 按下 Page Up键",
         {{"page up", std::nullopt, std::nullopt, false}}},
        // A key the user holds, never pressed here: the key-up goes out, the
        // record stays as it was.
        {"alpha",
         "d",
         Step::ReleaseOnly,
         {},
         {by_name("d", "d", UP)},
         "使用键名 d 释放 字母 d",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.area) + "." + c.key);
        testing::FakeDevices devices;
        VirtualKeyboard keyboard(devices.devices());
        bool ok = false;
        if (c.step == Step::Press) {
            ok = keyboard.press_key_by_name(c.key, c.area);
        } else {
            if (c.step == Step::ReleaseAfterPress) {
                ASSERT_TRUE(keyboard.press_key_by_name(c.key, c.area));
                devices.clear();
            }
            ok = keyboard.release_key_by_name(c.key, c.area);
        }
        EXPECT_TRUE(ok);
        EXPECT_EQ(devices.input->injected(), c.injected);
        EXPECT_EQ(devices.key_hook->sent(), c.sent);
        EXPECT_EQ(devices.console->lines().back(), c.line);
        EXPECT_EQ(keyboard.pressed_keys(), c.recorded);
    }
}

TEST_F(VirtualKeyboardTest, PressingARecordedKeyAgainKeepsOneEntry) {
    ASSERT_TRUE(keyboard.press_key_by_name("up", "arrow"));
    ASSERT_TRUE(keyboard.press_key_by_name("up", "arrow"));
    EXPECT_EQ(keyboard.pressed_keys().size(), 1u);
}

// A key that no catalogue entry has takes the virtual-key path; a key without
// display text shows its name in every line.
TEST_F(VirtualKeyboardTest, VirtualKeyPathAndNameAsDisplay) {
    const KeyInfo x_by_code{"x", std::nullopt, false, 88, ""};
    ASSERT_TRUE(keyboard.press_key(x_by_code));
    EXPECT_EQ(keyboard.pressed_keys(),
              (std::vector<PressedKeyEntry>{{"x", std::nullopt, 88, false}}));
    ASSERT_TRUE(keyboard.release_key(x_by_code));
    EXPECT_EQ(fake.input->injected(), (std::vector<InjectedKey>{{KE, 88, 0, 0}, {KE, 88, 0, 2}}));
    EXPECT_FALSE(keyboard.press_key(KeyInfo{"no such key", std::nullopt, false, std::nullopt, ""}));
    const Lines lines = fake.console->lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "使用虚拟键码 88 按下 x");
    EXPECT_EQ(lines[1], "使用虚拟键码 88 释放 x");
    EXPECT_EQ(lines[2], "使用键名 no such key 按下 no such key");
    EXPECT_EQ(lines[3], "按下 no such key 失败: unknown key name: no such key");
    EXPECT_TRUE(keyboard.pressed_keys().empty());
}

TEST_F(VirtualKeyboardTest, UnknownKeysInjectNothing) {
    // The numpad lookup key is the bare character, not the name "keypad 5".
    EXPECT_FALSE(keyboard.press_key_by_name("keypad 5", "numpad"));
    EXPECT_FALSE(keyboard.release_key_by_name("w", "nowhere"));
    EXPECT_FALSE(keyboard.press_and_release_by_name("esc", "special"));
    EXPECT_EQ(fake.console->lines(),
              (Lines{"未找到按键: keypad 5 在区域 numpad", "未找到按键: w 在区域 nowhere",
                     "未找到按键: esc 在区域 special"}));
    EXPECT_TRUE(fake.input->injected().empty());
    EXPECT_TRUE(fake.key_hook->sent().empty());
}

TEST_F(VirtualKeyboardTest, InjectionFailuresReportAndLeaveTheRecord) {
    fake.input->set_failure("input refused");
    EXPECT_FALSE(keyboard.press_key_by_name("up", "arrow"));
    EXPECT_FALSE(keyboard.release_key_by_name("enter", "numpad"));
    EXPECT_EQ(
        fake.console->lines(),
        (Lines{"使用扩展扫描码 72 按下方向键 上箭头键", "按下 上箭头键 失败: input refused",
               "使用扩展扫描码 28 释放 小键盘 Enter", "释放 小键盘 Enter 失败: input refused"}));
    EXPECT_TRUE(keyboard.pressed_keys().empty());
}

// SendInput answers a rejected event (on Windows: blocked by an elevated
// foreground window) with 0 injected; that is a failure, not a press.
class RejectingInput final : public platform::Input {
  public:
    unsigned send_input(unsigned count, const platform::InputRecord* inputs,
                        int record_size) override {
        return reject ? 0 : inner.send_input(count, inputs, record_size);
    }
    void keybd_event(std::uint8_t vk, std::uint8_t scan, std::uint32_t flags,
                     std::uintptr_t extra) override {
        inner.keybd_event(vk, scan, flags, extra);
    }
    std::int16_t get_async_key_state(int vk) override { return inner.get_async_key_state(vk); }
    std::int16_t get_key_state(int vk) override { return inner.get_key_state(vk); }

    platform::fake::FakeInput inner;
    bool reject = false;
};

TEST_F(VirtualKeyboardTest, RejectedSendInputIsAFailure) {
    auto input = std::make_shared<RejectingInput>();
    VirtualKeyboard rejecting({input, fake.key_hook, fake.console});
    input->reject = true;
    EXPECT_FALSE(rejecting.press_key_by_name("up", "arrow"));
    EXPECT_FALSE(rejecting.press_key_by_name("enter", "numpad"));
    EXPECT_TRUE(input->inner.injected().empty()) << "no second key-down after a rejected one";
    EXPECT_TRUE(rejecting.pressed_keys().empty());

    input->reject = false;
    ASSERT_TRUE(rejecting.press_key_by_name("up", "arrow"));
    input->inner.clear_injected();
    input->reject = true;
    EXPECT_FALSE(rejecting.release_key_by_name("up", "arrow"));
    // One record per event: a refused key-up is not sent a second way; the key
    // stays recorded as not released.
    EXPECT_TRUE(input->inner.injected().empty());
    EXPECT_EQ(rejecting.pressed_keys().size(), 1u);
    EXPECT_EQ(fake.console->lines().back(), "释放 上箭头键 失败: SendInput rejected the event");
}

TEST_F(VirtualKeyboardTest, PressAndReleaseTapsTheKey) {
    EXPECT_TRUE(keyboard.press_and_release_by_name("5", "numpad"));
    EXPECT_EQ(fake.key_hook->sent(),
              (std::vector<SentKey>{by_scan(76, "5", DOWN), by_scan(76, "5", UP)}));
    EXPECT_EQ(fake.console->lines(),
              (Lines{"使用扫描码 76 按下 小键盘 5", "使用扫描码 76 释放 小键盘 5"}));
    EXPECT_TRUE(keyboard.pressed_keys().empty());
}

TEST(VirtualKeyboard, TypeStringTapsSupportedCharacters) {
    struct Case {
        const char* text;
        std::vector<const char*> names;
        Lines unsupported;
    };
    const Case cases[] = {
        {"Hi 5!", {"h", "i", "space", "5"}, {"不支持的字符: !"}},
        {"-.中", {"-", "."}, {"不支持的字符: 中"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        testing::FakeDevices devices;
        VirtualKeyboard keyboard(devices.devices());
        EXPECT_TRUE(keyboard.type_string(c.text));
        std::vector<SentKey> expected;
        for (const char* name : c.names) {
            expected.push_back(by_name(name, name, DOWN));
            expected.push_back(by_name(name, name, UP));
        }
        EXPECT_EQ(devices.key_hook->sent(), expected);
        Lines unsupported;
        for (const auto& line : devices.console->lines()) {
            if (line.starts_with("不支持")) unsupported.push_back(line);
        }
        EXPECT_EQ(unsupported, c.unsupported);
    }
}

TEST_F(VirtualKeyboardTest, ReleaseAllReleasesEveryRecordedKeySilently) {
    for (const auto& [key, area] :
         {std::pair{"up", "arrow"}, {"enter", "numpad"}, {"5", "numpad"}, {"w", "alpha"}}) {
        ASSERT_TRUE(keyboard.press_key_by_name(key, area));
    }
    ASSERT_TRUE(keyboard.press_key(KeyInfo{"x", std::nullopt, false, 88, "X"}));
    fake.clear();
    const auto lines_before = fake.console->lines().size();

    keyboard.release_all_keys();

    auto injected = fake.input->injected();
    std::sort(injected.begin(), injected.end(), [](const auto& a, const auto& b) {
        return std::tie(a.virtual_key, a.call) < std::tie(b.virtual_key, b.call);
    });
    EXPECT_EQ(injected, (std::vector<InjectedKey>{
                            {SI, 0, 28, 11}, {SI, 38, 72, 3}, {KE, 88, 0, 2}}));
    auto sent = fake.key_hook->sent();
    std::sort(sent.begin(), sent.end(),
              [](const auto& a, const auto& b) { return a.event_name < b.event_name; });
    EXPECT_EQ(sent, (std::vector<SentKey>{by_scan(76, "5", UP), by_name("w", "w", UP)}));
    const Lines lines = fake.console->lines();
    EXPECT_EQ(Lines(lines.begin() + static_cast<long>(lines_before), lines.end()),
              Lines{"已释放所有按键"});
    EXPECT_TRUE(keyboard.pressed_keys().empty());
}

TEST_F(VirtualKeyboardTest, ReleaseAllKeepsKeysWhoseReleaseFailed) {
    ASSERT_TRUE(keyboard.press_key_by_name("up", "arrow"));
    ASSERT_TRUE(keyboard.press_key_by_name("w", "alpha"));
    fake.input->set_failure("input refused");
    keyboard.release_all_keys();
    const Lines lines = fake.console->lines();
    EXPECT_EQ(Lines(lines.end() - 2, lines.end()),
              (Lines{"释放方向键 up 失败: input refused", "已释放所有按键"}));
    EXPECT_EQ(keyboard.pressed_keys(), (std::vector<PressedKeyEntry>{{"up", 72, 38, true}}));
}

TEST(CheckNumlockState, SwitchesNumLockOnOnlyWhenOff) {
    struct Case {
        ToggleState numlock;
        Lines lines;
        std::vector<InjectedKey> injected;
    };
    const Case cases[] = {
        {ToggleState::Off,
         {"NumLock未开启，正在开启...", "NumLock已开启"},
         {{KE, 144, 69, 0}, {KE, 144, 69, 2}}},
        {ToggleState::On, {"NumLock已开启"}, {}},
    };
    for (const auto& c : cases) {
        testing::FakeDevices fake;
        fake.input->set_toggle(platform::VIRTUAL_KEY_NUMLOCK, c.numlock);
        EXPECT_TRUE(check_numlock_state(*fake.input, *fake.console));
        EXPECT_EQ(fake.console->lines(), c.lines);
        EXPECT_EQ(fake.input->injected(), c.injected);
    }
}

TEST(CheckNumlockState, ReportsAStateThatCannotBeRead) {
    testing::FakeDevices fake;
    fake.input->set_failure("no keyboard");
    EXPECT_FALSE(check_numlock_state(*fake.input, *fake.console));
    EXPECT_EQ(fake.console->lines(), Lines{"开启NumLock失败: no keyboard"});
}

}  // namespace
}  // namespace keys
