#pragma once

#include <optional>
#include <string>

#include <QKeyEvent>

namespace keys {

// The catalogue key that a key press names, as a KeyIdentifier ("alpha.w",
// "numpad.7", "special.shift"), or nothing when the catalogue has no such key
// (Escape, media keys, ...). Numpad keys are told apart by the keypad
// modifier, also with NumLock off (keypad Home is "numpad.7"). Left and right
// modifiers map to the generic key, which the held-key probe sees on either
// side. Shifted characters map to the key that carries them ('!' is
// "number.1").
std::optional<std::string> catalogue_key_for(int qt_key, Qt::KeyboardModifiers modifiers);

}  // namespace keys
