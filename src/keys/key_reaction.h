#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "settings/settings_state.h"

namespace keys {

// One configured action key found held down.
struct PressedKey {
    std::string type;      // slot type "w_key" ... "v_key"
    std::string config;    // the slot's KeyIdentifier, e.g. "alpha.d"
    std::string display;   // the slot's display text
    std::string key_name;  // lookup key: the identifier after its first dot
    std::string key_area;  // area: the identifier before its first dot
};

// The six key slots in slot order (w, d, z, x, c, v), read as one consistent
// snapshot. The control window owns the slots and publishes them; the
// detection threads read them through this.
class KeySlotSource {
  public:
    virtual ~KeySlotSource() = default;
    virtual std::array<settings::KeySlotSettings, settings::KEY_SLOT_COUNT> read_key_slots()
        const = 0;
};

// What became of a back-key tap.
enum class BackKeyTap {
    Sent,           // pressed and released
    NotConfigured,  // slot w is disabled or holds no key
    Failed,         // the key could not be sent; the console has the details
};

// What became of the release of one held key.
enum class HeldKeyRelease {
    Released,  // key-up sent and its events swallowed for 2 s
    Failed,    // the key-up or the block failed; the console has the details
};

// The key reaction to an accepted match, called on the detection thread that
// accepted it. None of the operations lets a failure escape; each prints its own.
class KeyReaction {
  public:
    virtual ~KeyReaction() = default;

    // Taps the back key (slot w): press, 50 ms, release. Nothing when slot w is
    // disabled or empty. Returns when the tap is over.
    virtual BackKeyTap press_back_key() = 0;

    // Steady-clock seconds (the detection clock's) at which the key-down of the last tap
    // went out; 0 before any. For the per-stage latency figures.
    virtual double last_key_down_s() const { return 0.0; }

    // The enabled slots whose keys are down now, in slot order.
    virtual std::vector<PressedKey> get_pressed_configured_keys() = 0;

    // Keeps the key hook installed until the returned holder is released, so
    // that a block needs no installation of its own on the key path; `notice`
    // gets a text for the status and the console when the system had dropped
    // the hook and it was installed again (called on another thread). Where a
    // block cannot come before its key-up (X11), nothing is held: null.
    virtual std::shared_ptr<void> hold_hook_for_run(std::function<void(std::string)> /*notice*/) {
        return nullptr;
    }

    // One key-up for the key, then its events are swallowed for 2 s on a thread
    // of their own. Returns at once.
    virtual HeldKeyRelease release_specific_key(const std::string& key_type,
                                                const PressedKey& key_info, int screen_x,
                                                int screen_y) = 0;
};

}  // namespace keys
