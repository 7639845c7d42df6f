// The key reaction against the Win32 layer under Wine: a window of the test is
// the foreground window, as the game would be; the user's held key is played
// with SendInput; the block swallows through the real low-level hook.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../fixed_slots.h"
#include "../observed_block.h"
#include "common/console.h"
#include "keys/key_actions.h"
#include "keys/program_keyboard.h"
#include "platform/input.h"
#include "platform/key_hook.h"
#include "platform/win32/hook_service.h"
#include "support/guardian_lines.h"
#include "support/recording_console.h"
#include "support/wait.h"
#include "test_windows.h"

namespace keys {
namespace {

using Clock = std::chrono::steady_clock;
using test_support::KeyEventType;
using test_support::KeyMessage;
using testing::ms_between;
using testing::ObservedBlock;

constexpr int VK_D = 'D';
constexpr int VK_W = 'W';
constexpr int VK_X = 'X';
constexpr int VK_SENTINEL = 'K';  // never blocked; marks the end of a burst of events

class KeyReactionWin32Test : public ::testing::Test {
  protected:
    void SetUp() override { windows.focus_window(); }
    void TearDown() override {
        block.let_end();
        EXPECT_TRUE(actions.wait_for_blocks(ObservedBlock::WAIT_LIMIT));
    }

    // The user's keyboard, by virtual key.
    void user_key(int virtual_key, KeyEventType type) {
        devices.input->keybd_event(static_cast<std::uint8_t>(virtual_key), 0,
                                   type == KeyEventType::Release ? platform::KEY_FLAG_KEYUP : 0, 0);
    }
    void user_tap(int virtual_key) {
        user_key(virtual_key, KeyEventType::Press);
        user_key(virtual_key, KeyEventType::Release);
    }
    // The types and virtual keys received, in order.
    std::vector<std::pair<KeyEventType, int>> received() {
        std::vector<std::pair<KeyEventType, int>> keys;
        for (const KeyMessage& key : windows.received())
            keys.emplace_back(key.type, key.virtual_key);
        return keys;
    }

    test_support::TestWindows windows;
    // The keyboard as the program opens it: through the key guard, which
    // records every key-down with the guardian (here a channel that keeps the
    // lines; the guardian process has tests of its own).
    std::shared_ptr<test_support::GuardianLines> guardian =
        std::make_shared<test_support::GuardianLines>();
    KeyboardDevices devices{open_program_input(guardian), open_program_key_hook(guardian),
                            std::make_shared<test_support::RecordingConsole>()};
    testing::FixedSlots slots;
    ObservedBlock block;
    VirtualKeyboard keyboard{devices};
    KeyActions actions{keyboard, slots, devices, block.wait()};
};

constexpr auto PRESS = KeyEventType::Press;
constexpr auto RELEASE = KeyEventType::Release;

TEST_F(KeyReactionWin32Test, HeldKeyIsReleasedOnceThenSwallowedForTwoSeconds) {
    slots.slots[1] = {"alpha.d", "字母 d", true};
    user_key(VK_D, PRESS);
    ASSERT_TRUE(windows.wait_for_key(PRESS, VK_D));
    const auto held = actions.get_pressed_configured_keys();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].type, "d_key");

    windows.clear();
    const auto called = Clock::now();
    actions.release_specific_key(held[0].type, held[0], 640, 360);
    const auto returned = Clock::now();
    ASSERT_TRUE(windows.wait_for_key(RELEASE, VK_D));
    const auto key_up_seen = Clock::now();

    ASSERT_TRUE(block.wait_until_hooked());
    EXPECT_EQ(block.duration_s(), KEY_BLOCK_DURATION_S);
    user_tap(VK_D);
    user_tap(VK_SENTINEL);
    ASSERT_TRUE(windows.wait_for_key(RELEASE, VK_SENTINEL));
    EXPECT_EQ(received(), (std::vector<std::pair<KeyEventType, int>>{
                              {RELEASE, VK_D}, {PRESS, VK_SENTINEL}, {RELEASE, VK_SENTINEL}}));

    block.let_end();
    ASSERT_TRUE(actions.wait_for_blocks(ObservedBlock::WAIT_LIMIT));
    windows.clear();
    user_tap(VK_D);
    ASSERT_TRUE(windows.wait_for_key(RELEASE, VK_D));
    EXPECT_EQ(received(),
              (std::vector<std::pair<KeyEventType, int>>{{PRESS, VK_D}, {RELEASE, VK_D}}));

    std::printf(
        "[ timing ] alpha.d: release_specific_key returned after %.2f ms, key-up seen by "
        "the window %.2f ms after the call, block slept %.0f ms\n",
        ms_between(called, returned), ms_between(called, key_up_seen), block.slept_ms());
}

TEST_F(KeyReactionWin32Test, BackKeyTapReachesTheForegroundWindow) {
    slots.slots[0] = {"alpha.w", "字母 w", true};
    const auto called = Clock::now();
    actions.press_back_key();
    const auto returned = Clock::now();
    ASSERT_TRUE(windows.wait_for_key(RELEASE, VK_W));
    EXPECT_EQ(received(),
              (std::vector<std::pair<KeyEventType, int>>{{PRESS, VK_W}, {RELEASE, VK_W}}));
    std::printf("[ timing ] back-key tap: press_back_key took %.2f ms\n",
                ms_between(called, returned));
}

// Our own key events carry the injection marker, which the hook always lets
// pass: a key-up injected just after another block's hook is in place, or a
// back-key tap during a block of the back key, still reaches the game, while
// the user's own events of those keys are swallowed.
TEST_F(KeyReactionWin32Test, TwoHeldKeysReleasedInOneMatchBothReachTheWindow) {
    slots.slots[1] = {"alpha.d", "字母 d", true};
    slots.slots[3] = {"alpha.x", "字母 x", true};
    user_key(VK_D, PRESS);
    user_key(VK_X, PRESS);
    ASSERT_TRUE(windows.wait_for_key(PRESS, VK_X));
    // Both blocks held open until the test has checked the swallowing.
    testing::SteppedBlocks blocks;
    KeyActions two_actions{keyboard, slots, devices, blocks.wait()};
    struct EndBlocks {  // also when an assertion ends the test early
        testing::SteppedBlocks& blocks;
        KeyActions& actions;
        ~EndBlocks() {
            blocks.let_all_end();
            EXPECT_TRUE(actions.wait_for_blocks(testing::SteppedBlocks::WAIT_LIMIT));
        }
    } end_blocks{blocks, two_actions};
    const auto held = two_actions.get_pressed_configured_keys();
    ASSERT_EQ(held.size(), 2u);

    windows.clear();
    // As one match does: the second key-up goes out while the first block's
    // hook thread is already running.
    for (const auto& key : held) two_actions.release_specific_key(key.type, key, 640, 360);
    ASSERT_TRUE(blocks.wait_until_hooked(2));
    ASSERT_TRUE(windows.wait_for_key(RELEASE, VK_D));
    ASSERT_TRUE(windows.wait_for_key(RELEASE, VK_X));
    user_tap(VK_D);
    user_tap(VK_X);
    user_tap(VK_SENTINEL);
    ASSERT_TRUE(windows.wait_for_key(RELEASE, VK_SENTINEL));
    auto keys = received();
    std::sort(keys.begin(), keys.begin() + 2);
    EXPECT_EQ(keys,
              (std::vector<std::pair<KeyEventType, int>>{
                  {RELEASE, VK_D}, {RELEASE, VK_X}, {PRESS, VK_SENTINEL}, {RELEASE, VK_SENTINEL}}));
}

TEST_F(KeyReactionWin32Test, BackKeyTapPassesABlockOfTheBackKey) {
    slots.slots[0] = {"alpha.w", "字母 w", true};
    user_key(VK_W, PRESS);
    ASSERT_TRUE(windows.wait_for_key(PRESS, VK_W));
    const auto held = actions.get_pressed_configured_keys();
    ASSERT_EQ(held.size(), 1u);

    windows.clear();
    actions.release_specific_key(held[0].type, held[0], 640, 360);
    ASSERT_TRUE(block.wait_until_hooked());
    actions.press_back_key();  // the next match, within the 2 s of the block
    user_tap(VK_W);
    user_tap(VK_SENTINEL);
    ASSERT_TRUE(windows.wait_for_key(RELEASE, VK_SENTINEL));
    EXPECT_EQ(received(), (std::vector<std::pair<KeyEventType, int>>{{RELEASE, VK_W},
                                                                     {PRESS, VK_W},
                                                                     {RELEASE, VK_W},
                                                                     {PRESS, VK_SENTINEL},
                                                                     {RELEASE, VK_SENTINEL}}));
}

// The real key hook facility, with the order of hook installations and sent
// keys written down.
class OrderedKeyHook final : public platform::KeyHook {
  public:
    explicit OrderedKeyHook(std::shared_ptr<platform::KeyHook> inner) : inner_(std::move(inner)) {}
    void send_key(std::string_view name, platform::KeyDirection direction) override {
        inner_->send_key(name, direction);
        note(std::string(direction == platform::KeyDirection::Up ? "up " : "down ") +
             std::string(name));
    }
    void send_scan_code(int scan_code, platform::KeyDirection direction) override {
        inner_->send_scan_code(scan_code, direction);
    }
    platform::HookId add_hook(platform::HookCallback callback) override {
        const platform::HookId id = inner_->add_hook(std::move(callback));
        note("hook");
        return id;
    }
    platform::HookId add_hotkey(std::string_view key_name,
                                std::function<void()> on_press) override {
        return inner_->add_hotkey(key_name, std::move(on_press));
    }
    platform::HookId keep_hook_installed() override {
        const platform::HookId id = inner_->keep_hook_installed();
        note("keep");
        return id;
    }
    void remove_hook(platform::HookId id) override { inner_->remove_hook(id); }
    void remove_all_hooks() override { inner_->remove_all_hooks(); }
    bool own_events_pass_hooks() const override { return inner_->own_events_pass_hooks(); }
    void set_reinstall_listener(std::function<void()> listener) override {
        inner_->set_reinstall_listener(std::move(listener));
    }
    std::vector<std::string> order() {
        const std::lock_guard lock(mutex_);
        return order_;
    }

  private:
    void note(std::string what) {
        const std::lock_guard lock(mutex_);
        order_.push_back(std::move(what));
    }
    std::shared_ptr<platform::KeyHook> inner_;
    std::mutex mutex_;
    std::vector<std::string> order_;
};

TEST_F(KeyReactionWin32Test, TheBlockSwallowsTheKeyBeforeItsKeyUpIsSent) {
    auto ordered = std::make_shared<OrderedKeyHook>(devices.key_hook);
    const KeyboardDevices ordered_devices{devices.input, ordered, devices.console};
    VirtualKeyboard ordered_keyboard{ordered_devices};
    ObservedBlock ordered_block;
    KeyActions ordered_actions{ordered_keyboard, slots, ordered_devices, ordered_block.wait()};
    struct EndBlock {
        ObservedBlock& block;
        KeyActions& actions;
        ~EndBlock() {
            block.let_end();
            EXPECT_TRUE(actions.wait_for_blocks(ObservedBlock::WAIT_LIMIT));
        }
    } end_block{ordered_block, ordered_actions};

    // As a run does: the system hook stays in place for the whole run.
    const std::shared_ptr<void> run_hook = ordered_actions.hold_hook_for_run({});
    ASSERT_NE(run_hook, nullptr) << "the program's key hook must let a block go up early";
    auto& service = platform::win32::HookService::instance();
    const int installs = service.install_count();

    slots.slots[1] = {"alpha.d", "字母 d", true};
    user_key(VK_D, PRESS);
    ASSERT_TRUE(windows.wait_for_key(PRESS, VK_D));
    const auto held = ordered_actions.get_pressed_configured_keys();
    ASSERT_EQ(held.size(), 1u);
    windows.clear();
    ordered_actions.release_specific_key(held[0].type, held[0], 640, 360);
    ASSERT_TRUE(ordered_block.wait_until_hooked());
    EXPECT_EQ(ordered->order(), (std::vector<std::string>{"keep", "hook", "up d"}));
    // The block joined the run's hook: no new installation (no new hook
    // thread, no gap in which the system hook is not there).
    EXPECT_EQ(service.install_count(), installs);
    // The guardian heard of the key-up too (the key guard is in the path).
    bool key_up_recorded = false;
    for (const std::string& line : guardian->lines()) key_up_recorded |= line == "-N d";
    EXPECT_TRUE(key_up_recorded);

    // The key-up passes its own block; the user's auto-repeat does not.
    ASSERT_TRUE(windows.wait_for_key(RELEASE, VK_D));
    user_key(VK_D, PRESS);
    user_key(VK_D, PRESS);
    user_tap(VK_SENTINEL);
    ASSERT_TRUE(windows.wait_for_key(RELEASE, VK_SENTINEL));
    EXPECT_EQ(received(), (std::vector<std::pair<KeyEventType, int>>{
                              {RELEASE, VK_D}, {PRESS, VK_SENTINEL}, {RELEASE, VK_SENTINEL}}));
}

TEST_F(KeyReactionWin32Test, AHookThatWindowsDroppedIsInstalledAgainAndSwallowsAgain) {
    std::atomic<int> notices{0};
    const std::shared_ptr<void> run_hook = actions.hold_hook_for_run([&notices](std::string text) {
        if (text == HOOK_REINSTALLED_TEXT) notices.fetch_add(1);
    });
    ASSERT_NE(run_hook, nullptr);
    actions.block_specific_key("d");
    ASSERT_TRUE(block.wait_until_hooked());

    auto& service = platform::win32::HookService::instance();
    const int reinstalls = service.reinstall_count();
    service.drop_hook_for_test();
    ASSERT_TRUE(test_support::wait_until([&] { return service.reinstall_count() > reinstalls; },
                                         std::chrono::seconds(20)));
    EXPECT_GE(notices.load(), 1);

    // Swallowing again once the reinstalled hook is in place: taps of D that
    // still got through while the hook was being put back are not counted.
    ASSERT_TRUE(test_support::wait_until(
        [&] {
            windows.clear();
            user_tap(VK_D);
            user_tap(VK_SENTINEL);
            if (!windows.wait_for_key(RELEASE, VK_SENTINEL)) return false;
            for (const auto& key : received()) {
                if (key.second == VK_D) return false;
            }
            return true;
        },
        std::chrono::seconds(20)));
}

}  // namespace
}  // namespace keys
