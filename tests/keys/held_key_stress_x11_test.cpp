// A hundred held-key releases in a row against a real X server: every grab
// that a block puts in place must go again, and no key may be left down, so
// that the game's window gets its keys back after the last block as after the
// first.

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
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
using testing::RecordedKey;

constexpr auto PRESS = KeyEventType::Press;
constexpr auto RELEASE = KeyEventType::Release;
constexpr auto WAIT_LIMIT = 10s;
constexpr int CYCLES = 100;
constexpr KeySym SENTINEL_KEY = XK_k;  // never blocked; marks the end of a burst of events
constexpr int MATCH_X = 640;
constexpr int MATCH_Y = 360;

// The configured action keys, one per injection path: by name, an arrow key
// (extended), and a numpad digit (by scan code). Each sits in a slot of its own.
struct ActionKey {
    std::size_t slot;
    const char* identifier;
    const char* display;
    KeySym keysym;
};
constexpr std::array<ActionKey, 3> ACTION_KEYS{{
    {1, "alpha.d", "字母 d", XK_d},
    {2, "arrow.up", "上箭头键", XK_Up},
    {3, "numpad.5", "小键盘 5", XK_KP_5},
}};

class HeldKeyStressX11 : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const ActionKey& key : ACTION_KEYS) {
            slots.slots[key.slot] = {key.identifier, key.display, true};
        }
    }
    void TearDown() override {
        blocks.let_all_end();
        EXPECT_TRUE(actions.wait_for_blocks(WAIT_LIMIT));
    }

    // Presses and releases the key, then the sentinel, and waits for the
    // sentinel's release: every event of the key has arrived by then.
    bool tap_then_sentinel(KeySym keysym) {
        game.press(keysym);
        game.release(keysym);
        game.press(SENTINEL_KEY);
        game.release(SENTINEL_KEY);
        return game.wait_for(RELEASE, SENTINEL_KEY);
    }

    testing::X11KeyRecorder game;
    KeyboardDevices devices{std::shared_ptr<platform::Input>(platform::open_input()),
                            std::shared_ptr<platform::KeyHook>(platform::open_key_hook()),
                            std::make_shared<test_support::RecordingConsole>()};
    testing::FixedSlots slots;
    testing::SteppedBlocks blocks;
    VirtualKeyboard keyboard{devices};
    KeyActions actions{keyboard, slots, devices, blocks.wait()};
};

TEST_F(HeldKeyStressX11, HundredReleasesLeaveNoGrabAndNoKeyHeld) {
    int leaked_releases = 0;
    const auto started = Clock::now();
    for (int cycle = 0; cycle < CYCLES; ++cycle) {
        const ActionKey& key = ACTION_KEYS[static_cast<std::size_t>(cycle) % ACTION_KEYS.size()];
        SCOPED_TRACE("cycle " + std::to_string(cycle) + ", " + key.identifier);

        game.clear();
        game.press(key.keysym);
        ASSERT_TRUE(game.wait_for(PRESS, key.keysym));
        const auto held = actions.get_pressed_configured_keys();
        ASSERT_EQ(held.size(), 1u) << "only the key the game holds is reported";
        ASSERT_EQ(held[0].config, key.identifier);

        game.clear();
        actions.release_specific_key(held[0].type, held[0], MATCH_X, MATCH_Y);
        ASSERT_TRUE(game.wait_for(RELEASE, key.keysym)) << "the key-up reaches the window";
        ASSERT_TRUE(blocks.wait_until_hooked(cycle + 1));
        ASSERT_TRUE(game.key_grabbed_elsewhere(key.keysym)) << "the block grabs the key";

        // A press within the block is swallowed; its release may reach the window
        // (a second release of a key it already saw released, which changes nothing).
        ASSERT_TRUE(tap_then_sentinel(key.keysym));
        const std::string seen = game.received_without_times();
        const std::string swallowed = game.describe_events(
            {{RELEASE, key.keysym}, {PRESS, SENTINEL_KEY}, {RELEASE, SENTINEL_KEY}});
        const std::string release_leaked = game.describe_events({{RELEASE, key.keysym},
                                                                 {RELEASE, key.keysym},
                                                                 {PRESS, SENTINEL_KEY},
                                                                 {RELEASE, SENTINEL_KEY}});
        ASSERT_TRUE(seen == swallowed || seen == release_leaked) << seen;
        if (seen == release_leaked) ++leaked_releases;

        blocks.let_end(cycle + 1);
        ASSERT_TRUE(actions.wait_for_blocks(WAIT_LIMIT));
    }
    const double total_ms =
        std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    EXPECT_EQ(blocks.last_duration_s(), KEY_BLOCK_DURATION_S);

    EXPECT_TRUE(actions.get_pressed_configured_keys().empty());
    for (const ActionKey& key : ACTION_KEYS) {
        SCOPED_TRACE(key.identifier);
        EXPECT_FALSE(game.key_grabbed_elsewhere(key.keysym)) << "a grab remains";
        EXPECT_FALSE(game.key_down(key.keysym)) << "the key is still down on the server";
        game.clear();
        ASSERT_TRUE(tap_then_sentinel(key.keysym));
        EXPECT_EQ(game.received_without_times(), game.describe_events({{PRESS, key.keysym},
                                                                       {RELEASE, key.keysym},
                                                                       {PRESS, SENTINEL_KEY},
                                                                       {RELEASE, SENTINEL_KEY}}));
    }

    std::printf(
        "[ figure ] %d held-key release and block cycles in %.0f ms, %.2f ms per cycle; the "
        "swallowed press's release reached the window in %d of them\n",
        CYCLES, total_ms, total_ms / CYCLES, leaked_releases);
}

}  // namespace
}  // namespace keys
