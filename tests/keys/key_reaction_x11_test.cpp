// The key reaction against a real X server: a second client owns the focused
// window, as the game would, and holds keys through XTest as the user would.

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

#include "common/console.h"
#include "fixed_slots.h"
#include "keys/key_actions.h"
#include "observed_block.h"
#include "platform/input.h"
#include "platform/key_hook.h"
#include "support/recording_console.h"
#include "x11_key_recorder.h"

namespace keys {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::KeyEventType;
using testing::ms_between;
using testing::ObservedBlock;
using testing::RecordedKey;

constexpr auto WAIT_LIMIT = 10s;
constexpr KeySym SENTINEL_KEY = XK_k;  // never blocked; marks the end of a burst of events

class KeyReactionX11Test : public ::testing::Test {
  protected:
    void TearDown() override {
        block.let_end();
        EXPECT_TRUE(actions.wait_for_blocks(WAIT_LIMIT));
    }

    testing::X11KeyRecorder game;
    KeyboardDevices devices{std::shared_ptr<platform::Input>(platform::open_input()),
                            std::shared_ptr<platform::KeyHook>(platform::open_key_hook()),
                            std::make_shared<test_support::RecordingConsole>()};
    testing::FixedSlots slots;
    ObservedBlock block;
    VirtualKeyboard keyboard{devices};
    KeyActions actions{keyboard, slots, devices, block.wait()};
};

constexpr auto PRESS = KeyEventType::Press;
constexpr auto RELEASE = KeyEventType::Release;

// One case per injection path that a held action key can take.
struct HeldKeyCase {
    const char* path;
    const char* identifier;
    const char* display;
    KeySym keysym;
};

void PrintTo(const HeldKeyCase& c, std::ostream* out) {
    *out << c.identifier;
}

class HeldKeyX11Test : public KeyReactionX11Test,
                       public ::testing::WithParamInterface<HeldKeyCase> {};

TEST_P(HeldKeyX11Test, HeldKeyIsReleasedOnceThenSwallowedForTwoSeconds) {
    const HeldKeyCase& c = GetParam();
    slots.slots[1] = {c.identifier, c.display, true};

    game.press(c.keysym);
    ASSERT_TRUE(game.wait_for(PRESS, c.keysym));
    const auto held = actions.get_pressed_configured_keys();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].type, "d_key");

    game.clear();
    const auto called = Clock::now();
    actions.release_specific_key(held[0].type, held[0], 640, 360);
    const auto returned = Clock::now();
    ASSERT_TRUE(game.wait_for(RELEASE, c.keysym));
    const auto key_up_seen = Clock::now();

    ASSERT_TRUE(block.wait_until_hooked());
    EXPECT_EQ(block.duration_s(), KEY_BLOCK_DURATION_S);
    EXPECT_TRUE(game.key_grabbed_elsewhere(c.keysym));
    // The user presses the key again within the block: the window must not see it.
    game.press(c.keysym);
    game.release(c.keysym);
    game.press(SENTINEL_KEY);
    game.release(SENTINEL_KEY);
    ASSERT_TRUE(game.wait_for(RELEASE, SENTINEL_KEY));
    // The press never reaches the window. Its release may: the hook ends the keyboard grab
    // that the swallowed press starts, and when that happens before the finger lets go, the
    // window sees a second release of a key it already saw released, which changes nothing.
    const std::string swallowed =
        game.describe_events({{RELEASE, c.keysym}, {PRESS, SENTINEL_KEY}, {RELEASE, SENTINEL_KEY}});
    const std::string release_leaked = game.describe_events(
        {{RELEASE, c.keysym}, {RELEASE, c.keysym}, {PRESS, SENTINEL_KEY}, {RELEASE, SENTINEL_KEY}});
    const std::string seen = game.received_without_times();
    EXPECT_TRUE(seen == swallowed || seen == release_leaked) << seen;

    block.let_end();
    ASSERT_TRUE(actions.wait_for_blocks(WAIT_LIMIT));
    EXPECT_FALSE(game.key_grabbed_elsewhere(c.keysym)) << "no grab remains";
    game.clear();
    game.press(c.keysym);
    game.release(c.keysym);
    ASSERT_TRUE(game.wait_for(RELEASE, c.keysym));
    EXPECT_EQ(game.received_without_times(),
              game.describe_events({{PRESS, c.keysym}, {RELEASE, c.keysym}}));

    std::printf(
        "[ timing ] %s: release_specific_key returned after %.2f ms, key-up seen by the "
        "window %.2f ms after the call, block slept %.0f ms\n",
        c.identifier, ms_between(called, returned), ms_between(called, key_up_seen),
        block.slept_ms());
}

INSTANTIATE_TEST_SUITE_P(InjectionPaths, HeldKeyX11Test,
                         ::testing::Values(HeldKeyCase{"ByName", "alpha.d", "字母 d", XK_d},
                                           HeldKeyCase{"Arrow", "arrow.up", "上箭头键", XK_Up},
                                           HeldKeyCase{"ScanCode", "numpad.5", "小键盘 5",
                                                       XK_KP_5}),
                         [](const auto& info) { return std::string(info.param.path); });

TEST_F(KeyReactionX11Test, BackKeyTapReachesTheFocusedWindow) {
    slots.slots[0] = {"alpha.w", "字母 w", true};
    const auto called = Clock::now();
    actions.press_back_key();
    const auto returned = Clock::now();
    ASSERT_TRUE(game.wait_for(RELEASE, XK_w));
    EXPECT_EQ(game.received_without_times(),
              game.describe_events({{PRESS, XK_w}, {RELEASE, XK_w}}));
    const auto& keys = game.received();
    std::printf(
        "[ timing ] back-key tap: held %lu ms at the window (server times), "
        "press_back_key took %.2f ms\n",
        keys.back().server_time_ms - keys.front().server_time_ms, ms_between(called, returned));
}

}  // namespace
}  // namespace keys
