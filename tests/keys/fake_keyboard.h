#pragma once

#include <memory>

#include "common/console.h"
#include "keys/Keyboard_interface.h"
#include "support/fake_platform/fake_input.h"
#include "support/fake_platform/fake_key_hook.h"
#include "support/recording_console.h"

namespace keys::testing {

// The fake devices a keyboard under test injects through, and the console it
// writes to.
struct FakeDevices {
    std::shared_ptr<platform::fake::FakeInput> input =
        std::make_shared<platform::fake::FakeInput>();
    std::shared_ptr<platform::fake::FakeKeyHook> key_hook =
        std::make_shared<platform::fake::FakeKeyHook>();
    std::shared_ptr<test_support::RecordingConsole> console =
        std::make_shared<test_support::RecordingConsole>();

    KeyboardDevices devices() const { return {input, key_hook, console}; }
    void clear() {
        input->clear_injected();
        key_hook->clear_sent();
    }
};

}  // namespace keys::testing
