/*
 * Stands in for keyboard injection and key state queries with a log of events and two sets, the
 * keys that are down and the keys that are toggled on. Both injection calls end in record, which
 * logs the event and updates the sets that the queries read and the test's setters write. The
 * helpers lock the mutex themselves, so their callers must not hold it.
 */
#include "support/fake_platform/fake_input.h"

#include "platform/platform_error.h"

namespace platform::fake {

unsigned FakeInput::send_input(unsigned count, const InputRecord* inputs, int record_size) {
    throw_if_failing();
    // A wrong record size or a null array injects nothing and reports 0 events.
    if (record_size != static_cast<int>(sizeof(InputRecord)) || inputs == nullptr) return 0;
    for (unsigned i = 0; i < count; ++i) {
        const auto& ki = inputs[i].ki;
        record(InjectionCall::SendInput, ki.wVk, ki.wScan, ki.dwFlags);
    }
    return count;
}

void FakeInput::keybd_event(std::uint8_t virtual_key, std::uint8_t scan_code, std::uint32_t flags,
                            std::uintptr_t /*extra_info*/) {
    throw_if_failing();
    record(InjectionCall::KeybdEvent, virtual_key, scan_code, flags);
}

std::int16_t FakeInput::get_async_key_state(int virtual_key) {
    throw_if_failing();
    std::lock_guard lock(mutex_);
    return static_cast<std::int16_t>(down_.contains(virtual_key) ? KEY_STATE_DOWN_BIT : 0);
}

std::int16_t FakeInput::get_key_state(int virtual_key) {
    throw_if_failing();
    std::lock_guard lock(mutex_);
    unsigned state = down_.contains(virtual_key) ? KEY_STATE_DOWN_BIT : 0;
    if (toggled_.contains(virtual_key)) state |= KEY_STATE_TOGGLED_BIT;
    return static_cast<std::int16_t>(state);
}

std::vector<InjectedKey> FakeInput::injected() const {
    std::lock_guard lock(mutex_);
    return injected_;
}

void FakeInput::clear_injected() {
    std::lock_guard lock(mutex_);
    injected_.clear();
}

void FakeInput::set_key(int virtual_key, KeyState state) {
    std::lock_guard lock(mutex_);
    if (state == KeyState::Down) {
        down_.insert(virtual_key);
    } else {
        down_.erase(virtual_key);
    }
}

void FakeInput::set_toggle(int virtual_key, ToggleState state) {
    std::lock_guard lock(mutex_);
    if (state == ToggleState::On) {
        toggled_.insert(virtual_key);
    } else {
        toggled_.erase(virtual_key);
    }
}

void FakeInput::set_failure(std::optional<std::string> message) {
    std::lock_guard lock(mutex_);
    failure_ = std::move(message);
}

void FakeInput::record(InjectionCall call, std::uint16_t virtual_key, std::uint16_t scan_code,
                       std::uint32_t flags) {
    std::lock_guard lock(mutex_);
    injected_.push_back({call, virtual_key, scan_code, flags});
    // Scan code events and those with virtual key 0 stay in the log but change no key state.
    if ((flags & KEY_FLAG_SCANCODE) != 0 || virtual_key == 0) return;
    if ((flags & KEY_FLAG_KEYUP) != 0) {
        down_.erase(virtual_key);
        return;
    }
    // Has to come before the insert below: only a change from up to down flips NumLock. Down,
    // down, up, down flips it twice, and a key already put down by set_key does not flip it.
    if (virtual_key == VIRTUAL_KEY_NUMLOCK && !down_.contains(virtual_key)) {
        // erase returns how many entries it removed, so 0 means the toggle was off and is now
        // switched on.
        if (!toggled_.erase(virtual_key)) toggled_.insert(virtual_key);
    }
    down_.insert(virtual_key);
}

void FakeInput::throw_if_failing() const {
    std::lock_guard lock(mutex_);
    if (failure_) throw PlatformError(*failure_);
}

}  // namespace platform::fake
