#include "keys/program_keyboard.h"

#include <exception>
#include <string>
#include <utility>

#include "common/console.h"
#include "keys/key_guard.h"
#include "keys/unavailable_keyboard.h"

namespace keys {

std::shared_ptr<platform::Input> open_program_input(
    std::shared_ptr<platform::GuardianChannel> guardian) {
    // The opener is passed as a function, not called here, so that what it throws is caught by the
    // try block of the other overload.
    return open_program_input(std::move(guardian), [] {
        return std::shared_ptr<platform::Input>(platform::open_input());
    });
}

std::shared_ptr<platform::KeyHook> open_program_key_hook(
    std::shared_ptr<platform::GuardianChannel> guardian) {
    return open_program_key_hook(std::move(guardian), [] {
        return std::shared_ptr<platform::KeyHook>(platform::open_key_hook());
    });
}

std::shared_ptr<platform::Input> open_program_input(
    std::shared_ptr<platform::GuardianChannel> guardian, const InputOpener& open_system) {
    try {
        return guard_input(open_system(), std::move(guardian));
    } catch (const std::exception& e) {
        common::stdout_console().print_line(std::string("键盘输入不可用: ") + e.what());
        return unavailable_input(e.what());
    }
}

std::shared_ptr<platform::KeyHook> open_program_key_hook(
    std::shared_ptr<platform::GuardianChannel> guardian, const KeyHookOpener& open_system) {
    try {
        return guard_key_hook(open_system(), std::move(guardian));
    } catch (const std::exception& e) {
        common::stdout_console().print_line(std::string("按键钩子不可用: ") + e.what());
        return unavailable_key_hook(e.what());
    }
}

}  // namespace keys
