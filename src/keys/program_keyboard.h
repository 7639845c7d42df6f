#pragma once

// The keyboard facilities exactly as the program opens them. The program and
// the tests of its key path both go through here, so that a wrapper the
// program adds (the key guard) is the wrapper the tests exercise.
#include <functional>
#include <memory>

#include "platform/input.h"
#include "platform/key_guardian.h"
#include "platform/key_hook.h"

namespace keys {

// Opens a facility of the system; throws PlatformError when it cannot.
using InputOpener = std::function<std::shared_ptr<platform::Input>()>;
using KeyHookOpener = std::function<std::shared_ptr<platform::KeyHook>()>;

// The system's keyboard input, its key-downs recorded with `guardian` when
// there is one. When the system's input cannot be opened the console says
// so and a stand-in is returned whose every call fails with the reason.
std::shared_ptr<platform::Input> open_program_input(
    std::shared_ptr<platform::GuardianChannel> guardian);

// The same for the system's key hook facility.
std::shared_ptr<platform::KeyHook> open_program_key_hook(
    std::shared_ptr<platform::GuardianChannel> guardian);

// The same composition over another facility (tests: the fake platform).
std::shared_ptr<platform::Input> open_program_input(
    std::shared_ptr<platform::GuardianChannel> guardian, const InputOpener& open_system);
std::shared_ptr<platform::KeyHook> open_program_key_hook(
    std::shared_ptr<platform::GuardianChannel> guardian, const KeyHookOpener& open_system);

}  // namespace keys
