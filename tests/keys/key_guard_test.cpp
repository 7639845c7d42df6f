// The key guard's record: what the program tells its guardian, in which order
// against the injection itself, and what the guardian releases.
#include "keys/key_guard.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/fake_platform/fake_input.h"
#include "support/fake_platform/fake_key_hook.h"

namespace keys {
namespace {

using platform::KeyDirection;

// The guardian's end, in memory: the lines in order, applied to a record.
class RecordingChannel final : public platform::GuardianChannel {
  public:
    void send_line(std::string_view line) override {
        std::lock_guard lock(mutex_);
        lines.emplace_back(line);
        record.apply(line);
    }
    std::size_t held_count() const {
        std::lock_guard lock(mutex_);
        return record.held().size();
    }
    mutable std::mutex mutex_;
    std::vector<std::string> lines;
    GuardianRecord record;
};

// Notes, at each injection, how many keys the guardian had recorded then.
class ObservedInput final : public platform::Input {
  public:
    explicit ObservedInput(const RecordingChannel& channel) : channel_(channel) {}
    unsigned send_input(unsigned count, const platform::InputRecord* inputs, int size) override {
        held_at_call.push_back(channel_.held_count());
        return fake.send_input(count, inputs, size);
    }
    void keybd_event(std::uint8_t vk, std::uint8_t scan, std::uint32_t flags,
                     std::uintptr_t extra) override {
        held_at_call.push_back(channel_.held_count());
        fake.keybd_event(vk, scan, flags, extra);
    }
    std::int16_t get_async_key_state(int vk) override { return fake.get_async_key_state(vk); }
    std::int16_t get_key_state(int vk) override { return fake.get_key_state(vk); }

    platform::fake::FakeInput fake;
    std::vector<std::size_t> held_at_call;

  private:
    const RecordingChannel& channel_;
};

platform::InputRecord record(std::uint16_t vk, std::uint16_t scan, std::uint32_t flags) {
    platform::InputRecord input;
    input.ki.wVk = vk;
    input.ki.wScan = scan;
    input.ki.dwFlags = flags;
    return input;
}

TEST(KeyGuard, EachInjectedDownIsRecordedBeforeAndClearedAfterItsUp) {
    using Press = std::function<void(platform::Input&, bool up)>;
    struct Case {
        const char* name;
        Press press;
    };
    const Case cases[] = {
        {"keybd_event",
         [](platform::Input& input, bool up) {
             input.keybd_event(0x44, 0x20, up ? platform::KEY_FLAG_KEYUP : 0, 0);
         }},
        {"SendInput, extended scan code",
         [](platform::Input& input, bool up) {
             const std::uint32_t flags = platform::KEY_FLAG_SCANCODE | platform::KEY_FLAG_EXTENDED;
             const auto r = record(0, 0x48, up ? flags | platform::KEY_FLAG_KEYUP : flags);
             input.send_input(1, &r, static_cast<int>(sizeof(r)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto channel = std::make_shared<RecordingChannel>();
        auto observed = std::make_shared<ObservedInput>(*channel);
        const auto guarded = guard_input(observed, channel);
        c.press(*guarded, false);
        ASSERT_EQ(channel->held_count(), 1u);
        // The record was with the guardian when the key-down went out.
        EXPECT_EQ(observed->held_at_call, std::vector<std::size_t>{1});
        // A program killed here: the guardian's key-up is the same call, going up.
        platform::fake::FakeInput release_input;
        EXPECT_EQ(release_keys(channel->record.held(), &release_input, nullptr), 1);
        const auto pressed = observed->fake.injected();
        const auto released = release_input.injected();
        ASSERT_EQ(pressed.size(), 1u);
        ASSERT_EQ(released.size(), 1u);
        EXPECT_EQ(released[0].call, pressed[0].call);
        EXPECT_EQ(released[0].virtual_key, pressed[0].virtual_key);
        EXPECT_EQ(released[0].scan_code, pressed[0].scan_code);
        EXPECT_EQ(released[0].flags, pressed[0].flags | platform::KEY_FLAG_KEYUP);

        // The program's own key-up clears the record, after it went out.
        c.press(*guarded, true);
        EXPECT_EQ(observed->held_at_call, (std::vector<std::size_t>{1, 1}));
        EXPECT_EQ(channel->held_count(), 0u);
    }
}

TEST(KeyGuard, KeyHookSendsAreGuardedAndReleasedByTheSameCall) {
    auto channel = std::make_shared<RecordingChannel>();
    auto hook = std::make_shared<platform::fake::FakeKeyHook>();
    const auto guarded = guard_key_hook(hook, channel);
    guarded->send_key("page up", KeyDirection::Down);
    guarded->send_scan_code(0x4F, KeyDirection::Down);
    guarded->send_key("w", KeyDirection::Down);
    guarded->send_key("w", KeyDirection::Up);
    EXPECT_EQ(channel->held_count(), 2u);

    platform::fake::FakeKeyHook release_hook;
    // Without an input device the hook's keys still go up.
    EXPECT_EQ(release_keys(channel->record.held(), nullptr, &release_hook), 2);
    const auto released = release_hook.sent();
    ASSERT_EQ(released.size(), 2u);
    std::vector<std::string> names;
    for (const auto& key : released) {
        EXPECT_EQ(key.direction, KeyDirection::Up);
        names.push_back(key.scan_code ? "scan " + std::to_string(*key.scan_code) : key.name);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"page up", "scan 79"}));
}

// The guarded facility is what the program blocks keys with: it must answer
// and report exactly as the facility it wraps, or the run's hook and the early
// block are quietly lost.
TEST(KeyGuard, GuardedKeyHookAnswersAndReportsAsTheFacilityItWraps) {
    using OwnEvents = platform::fake::FakeKeyHook::OwnEvents;
    for (const OwnEvents own_events : {OwnEvents::PassHooks, OwnEvents::HeldByHooks}) {
        SCOPED_TRACE(own_events == OwnEvents::PassHooks ? "own events pass" : "own events held");
        auto hook = std::make_shared<platform::fake::FakeKeyHook>();
        hook->set_own_events(own_events);
        const auto guarded = guard_key_hook(hook, std::make_shared<RecordingChannel>());
        EXPECT_EQ(guarded->own_events_pass_hooks(), own_events == OwnEvents::PassHooks);

        int reinstalls = 0;
        guarded->set_reinstall_listener([&reinstalls] { ++reinstalls; });
        ASSERT_TRUE(hook->simulate_reinstall());
        EXPECT_EQ(reinstalls, 1);
        guarded->set_reinstall_listener({});
        EXPECT_FALSE(hook->simulate_reinstall());

        bool pressed = false;
        const auto id = guarded->add_hotkey("f8", [&pressed] { pressed = true; });
        EXPECT_EQ(hook->deliver("f8"), platform::HookDecision::Swallow);
        EXPECT_TRUE(pressed);
        guarded->remove_hook(id);
        EXPECT_EQ(hook->hook_count(), 0u);
    }
}

TEST(GuardianRecord, CountsDownsAndIgnoresLinesItCannotRead) {
    GuardianRecord record;
    for (const char* line : {"+K 68 32 0", "+K 68 32 0", "-K 68 32 0", "+N page up", "garbage", "+",
                             "-N never down", "+K 1 2", "+S 1 2 x", "+C 79", "-C 79"}) {
        record.apply(line);
    }
    std::vector<std::string> held;
    for (const GuardedKey& key : record.held()) held.push_back(key.text());
    EXPECT_EQ(held, (std::vector<std::string>{"K 68 32 0", "N page up"}));
    for (const char* text : {"K 68 32 0", "S 0 72 9", "C 79", "N page up"}) {
        const auto key = GuardedKey::parse(text);
        ASSERT_TRUE(key) << text;
        EXPECT_EQ(key->text(), text);
    }
}

}  // namespace
}  // namespace keys
