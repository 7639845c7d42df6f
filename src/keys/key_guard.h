#pragma once

// The key guard: every key-down this program injects is recorded with the key
// guardian (a second process) before it is injected, and cleared after its
// key-up. When the program ends with keys still recorded, for whatever reason,
// the guardian injects their key-ups. The record names the injection call, so
// the guardian replays the same call with the key-up direction.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/input.h"
#include "platform/key_guardian.h"
#include "platform/key_hook.h"

namespace keys {

// The argument that makes the program its own key guardian.
inline constexpr std::string_view KEY_GUARDIAN_FLAG = "--key-guardian";

// One injected key as the guardian keeps it: the call and the key, without the
// direction. Its text form is one line.
struct GuardedKey {
    enum class Call { Keybd, Send, ScanCode, Name };
    Call call = Call::Keybd;
    int virtual_key = 0;
    int scan_code = 0;
    std::uint32_t flags = 0;  // without KEY_FLAG_KEYUP
    std::string name;

    std::string text() const;
    static std::optional<GuardedKey> parse(std::string_view text);
    bool operator<(const GuardedKey& other) const { return text() < other.text(); }
};

// Input and key hook calls that record their key-downs with the guardian
// before passing them on, and clear them after the key-up has passed.
std::shared_ptr<platform::Input> guard_input(std::shared_ptr<platform::Input> input,
                                             std::shared_ptr<platform::GuardianChannel> channel);
std::shared_ptr<platform::KeyHook> guard_key_hook(
    std::shared_ptr<platform::KeyHook> hook, std::shared_ptr<platform::GuardianChannel> channel);

// The guardian's record: lines "+<key>" and "-<key>" from the program.
// Downs are counted, so two downs of one key want two ups.
class GuardianRecord {
  public:
    void apply(std::string_view line);
    // The keys still down, each as often as it is down.
    std::multiset<GuardedKey> held() const;

  private:
    std::map<GuardedKey, int> down_;
};

// Injects the key-up of each key through the call that pressed it; a missing
// device (nullptr) or a failing call skips that key only. Returns how many
// key-ups went out.
int release_keys(const std::multiset<GuardedKey>& keys, platform::Input* input,
                 platform::KeyHook* key_hook);

// The guardian's whole life: reads the program's lines until the program ends,
// then releases what is still recorded. Returns the process exit code.
int run_key_guardian();

}  // namespace keys
