#pragma once

#include <compare>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "keys/key_catalogue.h"
#include "platform/input.h"
#include "platform/key_hook.h"

namespace keys {

// The devices the keyboard code injects through and reports to. Shared, so
// that threads which outlive a caller (key blocks) keep them alive.
struct KeyboardDevices {
    std::shared_ptr<platform::Input> input;
    std::shared_ptr<platform::KeyHook> key_hook;
    std::shared_ptr<common::Console> console;
};

// One key this keyboard pressed and has not released, as the injection path
// recorded it. Compared as a whole.
struct PressedKeyEntry {
    std::string name;
    std::optional<int> scan_code;
    std::optional<int> vk_code;
    bool extended = false;
    auto operator<=>(const PressedKeyEntry&) const = default;
};

// Injects key-down and key-up events for catalogue keys into the system's input
// stream. The injection path of a key follows from the fields its KeyInfo
// carries: SendInput (+ keybd_event) for arrows and numpad Enter, the key hook
// facility by scan code for the other numpad keys, keybd_event by virtual-key
// code, or the key hook facility by name for everything else.
//
// Every operation runs synchronously on the calling thread: when a press or
// release returns, its events have been handed to the system. Callable from any
// thread; the record of pressed keys has its own mutex.
class VirtualKeyboard {
  public:
    explicit VirtualKeyboard(KeyboardDevices devices);

    // The catalogue entry of a lookup key (the part of a KeyIdentifier after its
    // first dot) in an area, or nullptr.
    const KeyInfo* find_key_info(std::string_view key_name, std::string_view key_area) const;

    // Each returns true when its events were injected.
    bool press_key_by_name(std::string_view key_name, std::string_view key_area);
    bool release_key_by_name(std::string_view key_name, std::string_view key_area);
    // Press, hold TAP_HOLD, release (also after a failed press).
    bool press_and_release_by_name(std::string_view key_name, std::string_view key_area);

    // Taps one key per character (letters as small letters, no Shift). False
    // only when the walk itself failed.
    bool type_string(std::string_view text);

    bool press_key(const KeyInfo& key);
    bool release_key(const KeyInfo& key);

    // Key-up for every recorded key; entries whose key-up failed stay recorded.
    void release_all_keys();

    std::vector<PressedKeyEntry> pressed_keys() const;

  private:
    common::Console& console() const { return *devices_.console; }
    void record(PressedKeyEntry entry);
    void forget(const PressedKeyEntry& entry);

    KeyboardDevices devices_;
    mutable std::mutex pressed_keys_mutex_;
    std::set<PressedKeyEntry> pressed_keys_;
};

// Switches NumLock on when it is off (the numpad scan codes only reach
// applications as digits with NumLock on). True unless the state could not be
// read or changed.
bool check_numlock_state(platform::Input& input, common::Console& console);

}  // namespace keys
