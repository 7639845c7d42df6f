#pragma once

#include <memory>

#include "common/console.h"
#include "keys/Keyboard_interface.h"
#include "platform/fake/fake_input.h"
#include "platform/fake/fake_key_hook.h"

namespace keys::testing {

// The fake devices a keyboard under test injects through, and the console it
// writes to.
struct FakeDevices {
    std::shared_ptr<platform::fake::FakeInput> input =
        std::make_shared<platform::fake::FakeInput>();
    std::shared_ptr<platform::fake::FakeKeyHook> key_hook =
        std::make_shared<platform::fake::FakeKeyHook>();
    std::shared_ptr<common::RecordingConsole> console =
        std::make_shared<common::RecordingConsole>();

    KeyboardDevices devices() const { return {input, key_hook, console}; }
    void clear() {
        input->clear_injected();
        key_hook->clear_sent();
    }
};

}  // namespace keys::testing
