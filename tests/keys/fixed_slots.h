#pragma once

#include <array>

#include "keys/key_reaction.h"
#include "settings/settings_state.h"

namespace keys::testing {

using Slots = std::array<settings::KeySlotSettings, settings::KEY_SLOT_COUNT>;

// Key slots as the test set them; all disabled and empty to begin with.
class FixedSlots final : public KeySlotSource {
  public:
    Slots read_key_slots() const override { return slots; }
    Slots slots{};
};

}  // namespace keys::testing
