#include "keys/key_guard.h"

#include <charconv>
#include <exception>
#include <utility>
#include <vector>

namespace keys {
namespace {

using platform::KeyDirection;

constexpr char CALL_LETTERS[] = {'K', 'S', 'C', 'N'};

bool is_up(std::uint32_t flags) {
    return (flags & platform::KEY_FLAG_KEYUP) != 0;
}

std::optional<long long> read_number(std::string_view& text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc()) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

class Recorder {
  public:
    explicit Recorder(std::shared_ptr<platform::GuardianChannel> channel)
        : channel_(std::move(channel)) {}
    void down(const GuardedKey& key) { channel_->send_line("+" + key.text()); }
    void up(const GuardedKey& key) { channel_->send_line("-" + key.text()); }

  private:
    std::shared_ptr<platform::GuardianChannel> channel_;
};

GuardedKey keybd_key(std::uint8_t virtual_key, std::uint8_t scan_code, std::uint32_t flags) {
    GuardedKey key;
    key.call = GuardedKey::Call::Keybd;
    key.virtual_key = virtual_key;
    key.scan_code = scan_code;
    key.flags = flags & ~platform::KEY_FLAG_KEYUP;
    return key;
}

GuardedKey send_key(const platform::KeyboardInputRecord& record) {
    GuardedKey key;
    key.call = GuardedKey::Call::Send;
    key.virtual_key = record.wVk;
    key.scan_code = record.wScan;
    key.flags = record.dwFlags & ~platform::KEY_FLAG_KEYUP;
    return key;
}

class GuardedInput final : public platform::Input {
  public:
    GuardedInput(std::shared_ptr<platform::Input> input, Recorder recorder)
        : input_(std::move(input)), recorder_(std::move(recorder)) {}

    unsigned send_input(unsigned count, const platform::InputRecord* inputs,
                        int record_size) override {
        const bool valid = inputs != nullptr && record_size == static_cast<int>(sizeof(*inputs));
        if (valid) {
            for (unsigned i = 0; i < count; ++i) {
                if (inputs[i].type == platform::INPUT_TYPE_KEYBOARD && !is_up(inputs[i].ki.dwFlags))
                    recorder_.down(send_key(inputs[i].ki));
            }
        }
        const unsigned sent = input_->send_input(count, inputs, record_size);
        if (valid) {
            for (unsigned i = 0; i < count; ++i) {
                if (inputs[i].type == platform::INPUT_TYPE_KEYBOARD && is_up(inputs[i].ki.dwFlags))
                    recorder_.up(send_key(inputs[i].ki));
            }
        }
        return sent;
    }

    void keybd_event(std::uint8_t virtual_key, std::uint8_t scan_code, std::uint32_t flags,
                     std::uintptr_t extra_info) override {
        const GuardedKey key = keybd_key(virtual_key, scan_code, flags);
        if (!is_up(flags)) recorder_.down(key);
        input_->keybd_event(virtual_key, scan_code, flags, extra_info);
        if (is_up(flags)) recorder_.up(key);
    }

    std::int16_t get_async_key_state(int virtual_key) override {
        return input_->get_async_key_state(virtual_key);
    }
    std::int16_t get_key_state(int virtual_key) override {
        return input_->get_key_state(virtual_key);
    }

  private:
    std::shared_ptr<platform::Input> input_;
    Recorder recorder_;
};

class GuardedKeyHook final : public platform::KeyHook {
  public:
    GuardedKeyHook(std::shared_ptr<platform::KeyHook> hook, Recorder recorder)
        : hook_(std::move(hook)), recorder_(std::move(recorder)) {}

    void send_key(std::string_view name, KeyDirection direction) override {
        GuardedKey key;
        key.call = GuardedKey::Call::Name;
        key.name = std::string(name);
        guarded(key, direction, [&] { hook_->send_key(name, direction); });
    }
    void send_scan_code(int scan_code, KeyDirection direction) override {
        GuardedKey key;
        key.call = GuardedKey::Call::ScanCode;
        key.scan_code = scan_code;
        guarded(key, direction, [&] { hook_->send_scan_code(scan_code, direction); });
    }
    platform::HookId add_hook(platform::HookCallback callback) override {
        return hook_->add_hook(std::move(callback));
    }
    platform::HookId add_hotkey(std::string_view key_name,
                                std::function<void()> on_press) override {
        return hook_->add_hotkey(key_name, std::move(on_press));
    }
    platform::HookId keep_hook_installed() override { return hook_->keep_hook_installed(); }
    void remove_hook(platform::HookId id) override { hook_->remove_hook(id); }
    void remove_all_hooks() override { hook_->remove_all_hooks(); }
    bool own_events_pass_hooks() const override { return hook_->own_events_pass_hooks(); }
    void set_reinstall_listener(std::function<void()> listener) override {
        hook_->set_reinstall_listener(std::move(listener));
    }

  private:
    template <typename Send>
    void guarded(const GuardedKey& key, KeyDirection direction, Send send) {
        if (direction == KeyDirection::Down) recorder_.down(key);
        send();  // a throwing key-down stays recorded: releasing it is harmless
        if (direction == KeyDirection::Up) recorder_.up(key);
    }

    std::shared_ptr<platform::KeyHook> hook_;
    Recorder recorder_;
};

}  // namespace

std::string GuardedKey::text() const {
    std::string out(1, CALL_LETTERS[static_cast<int>(call)]);
    if (call == Call::Name) return out + " " + name;
    if (call == Call::ScanCode) return out + " " + std::to_string(scan_code);
    return out + " " + std::to_string(virtual_key) + " " + std::to_string(scan_code) + " " +
           std::to_string(flags);
}

std::optional<GuardedKey> GuardedKey::parse(std::string_view text) {
    if (text.size() < 3 || text[1] != ' ') return std::nullopt;
    GuardedKey key;
    int call = 0;
    while (call < 4 && CALL_LETTERS[call] != text[0]) ++call;
    if (call == 4) return std::nullopt;
    key.call = static_cast<Call>(call);
    text.remove_prefix(2);
    if (key.call == Call::Name) {
        key.name = std::string(text);
        return key;
    }
    if (key.call == Call::ScanCode) {
        const auto scan = read_number(text);
        if (!scan || !text.empty()) return std::nullopt;
        key.scan_code = static_cast<int>(*scan);
        return key;
    }
    const auto vk = read_number(text);
    const auto scan = read_number(text);
    const auto flags = read_number(text);
    if (!vk || !scan || !flags || !text.empty()) return std::nullopt;
    key.virtual_key = static_cast<int>(*vk);
    key.scan_code = static_cast<int>(*scan);
    key.flags = static_cast<std::uint32_t>(*flags);
    return key;
}

std::shared_ptr<platform::Input> guard_input(std::shared_ptr<platform::Input> input,
                                             std::shared_ptr<platform::GuardianChannel> channel) {
    if (!channel) return input;
    return std::make_shared<GuardedInput>(std::move(input), Recorder(std::move(channel)));
}

std::shared_ptr<platform::KeyHook> guard_key_hook(
    std::shared_ptr<platform::KeyHook> hook, std::shared_ptr<platform::GuardianChannel> channel) {
    if (!channel) return hook;
    return std::make_shared<GuardedKeyHook>(std::move(hook), Recorder(std::move(channel)));
}

void GuardianRecord::apply(std::string_view line) {
    if (line.size() < 2 || (line[0] != '+' && line[0] != '-')) return;
    const auto key = GuardedKey::parse(line.substr(1));
    if (!key) return;
    if (line[0] == '+') {
        ++down_[*key];
        return;
    }
    const auto it = down_.find(*key);
    if (it != down_.end() && --it->second <= 0) down_.erase(it);
}

std::multiset<GuardedKey> GuardianRecord::held() const {
    std::multiset<GuardedKey> keys;
    for (const auto& [key, count] : down_) {
        for (int i = 0; i < count; ++i) keys.insert(key);
    }
    return keys;
}

int release_keys(const std::multiset<GuardedKey>& keys, platform::Input* input,
                 platform::KeyHook* key_hook) {
    int released = 0;
    for (const GuardedKey& key : keys) {
        const bool by_hook =
            key.call == GuardedKey::Call::ScanCode || key.call == GuardedKey::Call::Name;
        if ((by_hook && !key_hook) || (!by_hook && !input)) continue;
        try {
            switch (key.call) {
                case GuardedKey::Call::Keybd:
                    input->keybd_event(static_cast<std::uint8_t>(key.virtual_key),
                                       static_cast<std::uint8_t>(key.scan_code),
                                       key.flags | platform::KEY_FLAG_KEYUP,
                                       platform::INJECTED_EVENT_MARKER);
                    break;
                case GuardedKey::Call::Send: {
                    platform::InputRecord record;
                    record.ki.wVk = static_cast<std::uint16_t>(key.virtual_key);
                    record.ki.wScan = static_cast<std::uint16_t>(key.scan_code);
                    record.ki.dwFlags = key.flags | platform::KEY_FLAG_KEYUP;
                    record.ki.dwExtraInfo = platform::INJECTED_EVENT_MARKER;
                    if (input->send_input(1, &record, static_cast<int>(sizeof(record))) != 1)
                        continue;
                    break;
                }
                case GuardedKey::Call::ScanCode:
                    key_hook->send_scan_code(key.scan_code, KeyDirection::Up);
                    break;
                case GuardedKey::Call::Name:
                    key_hook->send_key(key.name, KeyDirection::Up);
                    break;
            }
            ++released;
        } catch (const std::exception&) {
            // One key that cannot be sent must not keep the others down.
        }
    }
    return released;
}

int run_key_guardian() {
    GuardianRecord record;
    while (const auto line = platform::read_guardian_line()) {
        record.apply(*line);
    }
    const std::multiset<GuardedKey> held = record.held();
    if (held.empty()) return 0;
    std::unique_ptr<platform::Input> input;
    std::unique_ptr<platform::KeyHook> key_hook;
    try {
        input = platform::open_input();
    } catch (const std::exception&) {
    }
    try {
        key_hook = platform::open_key_hook();
    } catch (const std::exception&) {
    }
    const int released = release_keys(held, input.get(), key_hook.get());
    return released == static_cast<int>(held.size()) ? 0 : 1;
}

}  // namespace keys
