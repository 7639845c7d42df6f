#pragma once

#include <memory>
#include <string>

#include "platform/input.h"
#include "platform/key_hook.h"

namespace keys {

// Stand-ins used when the system keyboard cannot be opened (no display, no
// XTest): every call fails with the reason, so each key operation prints its
// own failure line and the program goes on.
std::unique_ptr<platform::Input> unavailable_input(std::string reason);
std::unique_ptr<platform::KeyHook> unavailable_key_hook(std::string reason);

}  // namespace keys
