#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "common/console.h"
#include "platform/key_hook.h"

namespace keys {

// How a key block waits out its duration. The program sleeps; tests may hold a
// block open until they let it end.
using BlockWait = std::function<void(double duration_s)>;
void sleep_for_duration(double duration_s);

// Counts the key blocks in progress, so that their end can be awaited. It keeps
// no record of which keys they block.
class KeyBlockCounter {
  public:
    std::size_t active() const;
    // Waits until at most `count` blocks are in progress; false on timeout.
    bool wait_until_at_most(std::size_t count, std::chrono::milliseconds timeout) const;

    // Counts one block from construction to destruction.
    class ActiveBlock {
      public:
        explicit ActiveBlock(std::shared_ptr<KeyBlockCounter> counter);
        ~ActiveBlock();
        ActiveBlock(ActiveBlock&& other) noexcept = default;
        ActiveBlock& operator=(ActiveBlock&& other) noexcept = delete;
        ActiveBlock(const ActiveBlock&) = delete;
        ActiveBlock& operator=(const ActiveBlock&) = delete;

      private:
        std::shared_ptr<KeyBlockCounter> counter_;
    };

  private:
    void change(int delta);

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::size_t active_ = 0;
};

// Everything a block thread touches, shared so that it outlives whoever
// started the block.
struct KeyBlockContext {
    std::shared_ptr<platform::KeyHook> key_hook;
    std::shared_ptr<common::Console> console;
    BlockWait wait;
    std::shared_ptr<KeyBlockCounter> counter;
};

// The hook decision for one key event while `blocked_key_lower` (already lower
// case) is blocked: swallow when the event's name matches it, ignoring case.
// Keeps nothing and logs nothing of the names it sees.
platform::HookDecision suppress_key(std::string_view event_key_name,
                                    std::string_view blocked_key_lower);

// Installs the swallowing hook of a block of the key name on the calling
// thread, for a block whose hook must be in place before the key-up is sent.
platform::HookId install_block_hook(const KeyBlockContext& context, std::string_view key_name);

// Body of a block thread: install a swallowing hook for the key name (unless
// `installed` already is that hook), wait out the duration, remove that hook.
// On any failure every hook of the facility is removed, so that no key stays
// swallowed.
void block_and_restore(const KeyBlockContext& context, const std::string& key_name,
                       double duration_s, std::optional<platform::HookId> installed = {});

// Starts block_and_restore on a detached thread of its own and returns. The
// block is counted from before this returns. Throws when no thread can start
// (an installed hook is removed then).
void start_key_block(const KeyBlockContext& context, std::string key_name, double duration_s,
                     std::optional<platform::HookId> installed = {});

// A duration in seconds written as the console shows it: "2.0", "0.5", "1.25".
std::string format_seconds(double duration_s);

}  // namespace keys
