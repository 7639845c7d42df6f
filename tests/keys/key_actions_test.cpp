#include "keys/key_actions.h"
#include "support/recording_console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "fake_keyboard.h"
#include "fixed_slots.h"
#include "support/stuck_console_sink.h"

namespace keys {
namespace {

using namespace std::chrono_literals;
using platform::HookDecision;
using platform::KeyDirection;
using platform::fake::KeyState;
using Lines = std::vector<std::string>;
using testing::FixedSlots;

constexpr auto WAIT_LIMIT = 10s;
constexpr int VK_D = 68;
constexpr int VK_W = 87;
constexpr int VK_X = 88;

// Holds key blocks open until the test lets them end, instead of sleeping.
class BlockGate {
  public:
    BlockWait wait() {
        return [state = state_](double duration_s) {
            std::unique_lock lock(state->mutex);
            state->durations_s.push_back(duration_s);
            state->changed.notify_all();
            state->changed.wait(lock, [&] { return state->ends_allowed > 0; });
            --state->ends_allowed;
        };
    }
    void let_one_end() {
        const std::lock_guard lock(state_->mutex);
        ++state_->ends_allowed;
        state_->changed.notify_all();
    }
    // Waits until `count` blocks have installed their hooks and are waiting.
    bool wait_for_started(std::size_t count) {
        std::unique_lock lock(state_->mutex);
        return state_->changed.wait_for(lock, WAIT_LIMIT,
                                        [&] { return state_->durations_s.size() >= count; });
    }
    std::vector<double> durations_s() const {
        const std::lock_guard lock(state_->mutex);
        return state_->durations_s;
    }

  private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<double> durations_s;
        int ends_allowed = 0;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

class KeyActionsTest : public ::testing::Test {
  protected:
    void TearDown() override {
        for (int i = 0; i < 8; ++i) gate.let_one_end();
        EXPECT_TRUE(actions.wait_for_blocks(WAIT_LIMIT));
    }

    void enable(std::size_t slot, std::string key, std::string display) {
        slots.slots[slot] = {std::move(key), std::move(display), true};
    }
    Lines lines() const { return fake.console->lines(); }
    bool has_line(const std::string& line) const {
        const Lines all = lines();
        return std::find(all.begin(), all.end(), line) != all.end();
    }
    HookDecision deliver(std::string_view key_name) { return fake.key_hook->deliver(key_name); }

    testing::FakeDevices fake;
    FixedSlots slots;
    BlockGate gate;
    VirtualKeyboard keyboard{fake.devices()};
    KeyActions actions{keyboard, slots, fake.devices(), gate.wait()};
};

TEST(KeyActions, BackKeyTapFollowsSlotW) {
    struct Case {
        settings::KeySlotSettings w;
        Lines lines;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {{"alpha.w", "字母 w", true},
         {"匹配成功，按下背身键(字母 w)", "使用键名 w 按下 字母 w", "使用键名 w 释放 字母 w",
          "松开背身键(字母 w)"},
         {"w down", "w up"}},
        {{"alpha.w", "字母 w", false}, {}, {}},
        {{"", "", true}, {}, {}},
        {{"alpha.zz", "?", true},
         {"匹配成功，按下背身键(?)", "未找到按键: zz 在区域 alpha", "未找到按键: zz 在区域 alpha",
          "松开背身键(?)"},
         {}},
        {{"w", "字母 w", true}, {"按下背身键时出错: key identifier 'w' has no dot"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w.key + (c.w.enabled ? " enabled" : " disabled"));
        testing::FakeDevices devices;
        VirtualKeyboard keyboard(devices.devices());
        FixedSlots slots;
        slots.slots[0] = c.w;
        KeyActions actions(keyboard, slots, devices.devices());
        actions.press_back_key();
        EXPECT_EQ(devices.console->lines(), c.lines);
        std::vector<std::string> sent;
        for (const auto& key : devices.key_hook->sent()) {
            sent.push_back(key.name + (key.direction == KeyDirection::Down ? " down" : " up"));
        }
        EXPECT_EQ(sent, c.sent);
    }
}

TEST(KeyActions, ProbeReportsHeldEnabledSlotsInSlotOrder) {
    struct Case {
        const char* name;
        std::vector<std::tuple<std::size_t, const char*, bool>> slots;  // slot, key, enabled
        std::vector<int> held;
        std::vector<std::string> types;
        Lines lines;
    };
    const Case cases[] = {
        {"disabled W is not probed", {{0, "alpha.w", false}}, {VK_W}, {}, {}},
        {"only D of D and X held",
         {{1, "alpha.d", true}, {3, "alpha.x", true}},
         {VK_D},
         {"d_key"},
         {}},
        {"numpad decimal probes as keypad .", {{2, "numpad..", true}}, {110}, {"z_key"}, {}},
        {"numpad 5 probes as keypad 5", {{4, "numpad.5", true}}, {101}, {"c_key"}, {}},
        {"main-row period is not numpad decimal", {{2, "special..", true}}, {110}, {}, {}},
        {"keys without probe code are never held",
         {{1, "special.caps lock", true}, {3, "function.f5", true}, {5, "numpad.enter", true}},
         {20, 116, 13},
         {},
         {}},
        {"identifier without dot",
         {{1, "d", true}, {3, "alpha.x", true}},
         {VK_X},
         {"x_key"},
         {"检查按键配置 d 时出错: key identifier 'd' has no dot"}},
        {"empty identifier skipped silently",
         {{1, "", true}, {3, "alpha.x", true}},
         {VK_X},
         {"x_key"},
         {}},
        {"all six in slot order",
         {{5, "alpha.v", true},
          {4, "alpha.c", true},
          {3, "alpha.x", true},
          {2, "alpha.z", true},
          {1, "alpha.d", true},
          {0, "alpha.w", true}},
         {86, 67, VK_X, 90, VK_D, VK_W},
         {"w_key", "d_key", "z_key", "x_key", "c_key", "v_key"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::FakeDevices devices;
        VirtualKeyboard keyboard(devices.devices());
        FixedSlots slots;
        for (const auto& [slot, key, enabled] : c.slots) {
            slots.slots[slot] = {key, std::string("显示 ") + key, enabled};
        }
        for (const int vk : c.held) devices.input->set_key(vk, KeyState::Down);
        KeyActions actions(keyboard, slots, devices.devices());
        std::vector<std::string> types;
        for (const auto& key : actions.get_pressed_configured_keys()) types.push_back(key.type);
        EXPECT_EQ(types, c.types);
        EXPECT_EQ(devices.console->lines(), c.lines);
    }
}

TEST_F(KeyActionsTest, ProbedRecordCarriesTheSlot) {
    enable(1, "numpad..", "小键盘 .");
    fake.input->set_key(110, KeyState::Down);
    const auto pressed = actions.get_pressed_configured_keys();
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(pressed[0].type, "d_key");
    EXPECT_EQ(pressed[0].config, "numpad..");
    EXPECT_EQ(pressed[0].display, "小键盘 .");
    EXPECT_EQ(pressed[0].key_name, ".");
    EXPECT_EQ(pressed[0].key_area, "numpad");
}

TEST_F(KeyActionsTest, ProbeFailureCountsAsNotHeld) {
    fake.input->set_failure("no keyboard");
    EXPECT_FALSE(actions.is_key_pressed("d", "alpha"));
    EXPECT_EQ(lines(), Lines{"检测按键 d (区域: alpha) 时出错: no keyboard"});
}

TEST_F(KeyActionsTest, ReleaseInjectsKeyUpThenSwallowsTheKeyForTwoSeconds) {
    const PressedKey d{"d_key", "alpha.d", "字母 d", "d", "alpha"};
    EXPECT_EQ(actions.release_specific_key(d.type, d, 812, 430), HeldKeyRelease::Released);
    ASSERT_TRUE(gate.wait_for_started(1));

    // The key-up went out before the hook existed, so nothing swallowed it.
    const auto sent = fake.key_hook->sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, "d");
    EXPECT_EQ(sent[0].direction, KeyDirection::Up);
    EXPECT_EQ(sent[0].decision, HookDecision::Pass);
    EXPECT_EQ(gate.durations_s(), std::vector<double>{KEY_BLOCK_DURATION_S});

    EXPECT_EQ(deliver("d"), HookDecision::Swallow);
    EXPECT_EQ(deliver("D"), HookDecision::Swallow);
    EXPECT_EQ(deliver("x"), HookDecision::Pass);
    const Lines started = lines();
    ASSERT_GE(started.size(), 5u);
    EXPECT_EQ(Lines(started.begin(), started.begin() + 3),
              (Lines{"检测到匹配，松开按键(字母 d)，位置: 屏幕(812, 430)", "使用键名 d 释放 字母 d",
                     "已松开按键(字母 d)"}));
    EXPECT_TRUE(has_line("已屏蔽按键(字母 d) 2秒"));
    EXPECT_TRUE(has_line("[按键屏蔽] 开始屏蔽按键 'd'，持续 2.0 秒..."));

    gate.let_one_end();
    ASSERT_TRUE(actions.wait_for_blocks(WAIT_LIMIT));
    EXPECT_EQ(lines().back(), "[按键屏蔽] 按键 'd' 屏蔽结束，已恢复");
    EXPECT_EQ(fake.key_hook->hook_count(), 0u);
    EXPECT_EQ(deliver("d"), HookDecision::Pass);
}

TEST_F(KeyActionsTest, ReleaseBlocksEvenWhenTheKeyUpFails) {
    const PressedKey esc{"d_key", "special.esc", "Esc", "esc", "special"};
    EXPECT_EQ(actions.release_specific_key(esc.type, esc, 0, 0), HeldKeyRelease::Failed);
    ASSERT_TRUE(gate.wait_for_started(1));
    EXPECT_TRUE(has_line("未找到按键: esc 在区域 special"));
    EXPECT_TRUE(has_line("已屏蔽按键(Esc) 2秒"));
    EXPECT_EQ(deliver("esc"), HookDecision::Swallow);
}

TEST_F(KeyActionsTest, OverlappingBlocksOfOneKeyLastUntilTheLaterEnds) {
    actions.block_specific_key("d", 2.0);
    actions.block_specific_key("d", 2.0);
    ASSERT_TRUE(gate.wait_for_started(2));
    EXPECT_EQ(deliver("d"), HookDecision::Swallow);

    gate.let_one_end();
    ASSERT_TRUE(actions.wait_for_blocks(WAIT_LIMIT, 1));
    EXPECT_EQ(deliver("d"), HookDecision::Swallow);
    EXPECT_EQ(fake.key_hook->hook_count(), 1u);

    gate.let_one_end();
    ASSERT_TRUE(actions.wait_for_blocks(WAIT_LIMIT));
    EXPECT_EQ(deliver("d"), HookDecision::Pass);
}

TEST_F(KeyActionsTest, BlockedNameSwallowsEveryCaseAndAreaOfIt) {
    actions.block_specific_key("W", 0.5);
    actions.block_specific_key("5", 1.25);
    ASSERT_TRUE(gate.wait_for_started(2));
    for (const char* name : {"w", "W", "5"})
        EXPECT_EQ(deliver(name), HookDecision::Swallow) << name;
    for (const char* name : {"ww", "e", "keypad 5", ""}) {
        EXPECT_EQ(deliver(name), HookDecision::Pass) << name;
    }
    // A later tap of the blocked back key is swallowed too.
    keyboard.press_key_by_name("w", "alpha");
    EXPECT_EQ(fake.key_hook->sent().back().decision, HookDecision::Swallow);
    EXPECT_TRUE(has_line("[按键屏蔽] 开始屏蔽按键 'W'，持续 0.5 秒..."));
    EXPECT_TRUE(has_line("[按键屏蔽] 开始屏蔽按键 '5'，持续 1.25 秒..."));
}

TEST_F(KeyActionsTest, FailedBlockRemovesEveryHook) {
    actions.block_specific_key("x", 2.0);
    ASSERT_TRUE(gate.wait_for_started(1));
    fake.key_hook->set_add_failure("key already grabbed");
    actions.block_specific_key("d", 2.0);
    ASSERT_TRUE(actions.wait_for_blocks(WAIT_LIMIT, 1));
    EXPECT_TRUE(has_line("[按键屏蔽] 错误: key already grabbed"));
    EXPECT_EQ(fake.key_hook->hook_count(), 0u) << "no key may stay swallowed";
    EXPECT_EQ(deliver("x"), HookDecision::Pass);
}

TEST_F(KeyActionsTest, FailedHookRemovalRemovesEveryHook) {
    fake.key_hook->set_remove_failure("removal refused");
    actions.block_specific_key("x", 2.0);
    ASSERT_TRUE(gate.wait_for_started(1));
    gate.let_one_end();
    ASSERT_TRUE(actions.wait_for_blocks(WAIT_LIMIT));
    EXPECT_EQ(lines().back(), "[按键屏蔽] 错误: removal refused");
    EXPECT_EQ(fake.key_hook->hook_count(), 0u);
}

TEST(KeyBlock, BlockThreadKeepsItsDevicesAliveAfterItsStarterIsGone) {
    BlockGate gate;
    std::weak_ptr<platform::fake::FakeKeyHook> hook;
    std::weak_ptr<test_support::RecordingConsole> console;
    {
        testing::FakeDevices fake;
        hook = fake.key_hook;
        console = fake.console;
        FixedSlots slots;
        VirtualKeyboard keyboard(fake.devices());
        KeyActions actions(keyboard, slots, fake.devices(), gate.wait());
        actions.block_specific_key("d", 2.0);
        ASSERT_TRUE(gate.wait_for_started(1));
    }
    ASSERT_FALSE(hook.expired());
    gate.let_one_end();
    const auto deadline = std::chrono::steady_clock::now() + WAIT_LIMIT;
    while (!(hook.expired() && console.expired()) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(hook.expired() && console.expired()) << "the ended block released its devices";
}

TEST(KeyBlock, SecondsAreWrittenWithAtLeastOneDecimal) {
    const std::pair<double, const char*> cases[] = {
        {2.0, "2.0"}, {0.5, "0.5"}, {1.25, "1.25"}, {10.0, "10.0"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(format_seconds(seconds), text);
}

using StuckSink = test_support::StuckConsoleSink;

TEST(KeyActions, TheKeyPathCompletesWhileTheConsoleIsStuck) {
    StuckSink stuck;
    auto console = std::make_shared<common::QueuedConsole>(stuck.sink());
    console->print_line("earlier line");
    ASSERT_TRUE(stuck.wait_until_stuck());

    testing::FakeDevices fake;
    const KeyboardDevices devices{fake.input, fake.key_hook, console};
    VirtualKeyboard keyboard(devices);
    FixedSlots slots;
    slots.slots[0] = {"alpha.w", "字母 w", true};
    slots.slots[1] = {"alpha.d", "字母 d", true};
    fake.input->set_key(VK_D, KeyState::Down);
    BlockGate gate;
    KeyActions actions(keyboard, slots, devices, gate.wait());

    EXPECT_EQ(actions.press_back_key(), BackKeyTap::Sent);
    const auto held = actions.get_pressed_configured_keys();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(actions.release_specific_key(held[0].type, held[0], 1, 2), HeldKeyRelease::Released);
    ASSERT_TRUE(gate.wait_for_started(1));  // the block is in place despite the console

    std::vector<std::string> sent;
    for (const auto& key : fake.key_hook->sent()) {
        sent.push_back(key.name + (key.direction == KeyDirection::Down ? " down" : " up"));
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"w down", "w up", "d up"}));
    EXPECT_EQ(fake.key_hook->deliver("d"), HookDecision::Swallow);
    EXPECT_TRUE(stuck.lines().empty());

    stuck.release();
    gate.let_one_end();
    ASSERT_TRUE(actions.wait_for_blocks(WAIT_LIMIT));
    ASSERT_TRUE(console->flush(WAIT_LIMIT));
    const Lines written = stuck.lines();
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.front(), "earlier line");
    for (const char* line : {"匹配成功，按下背身键(字母 w)", "松开背身键(字母 w)",
                             "已松开按键(字母 d)", "[按键屏蔽] 按键 'd' 屏蔽结束，已恢复"}) {
        EXPECT_NE(std::find(written.begin(), written.end(), line), written.end()) << line;
    }
    EXPECT_EQ(console->dropped_total(), 0u);
}

}  // namespace
}  // namespace keys
