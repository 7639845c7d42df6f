#include "keys/key_block.h"

#include <charconv>
#include <exception>
#include <system_error>
#include <thread>

#include "keys/failure_text.h"
#include "platform/precise_wait.h"

namespace keys {
namespace {

char lower_ascii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lower_ascii(std::string_view text) {
    std::string lowered(text);
    for (auto& c : lowered) c = lower_ascii(c);
    return lowered;
}

}  // namespace

void sleep_for_duration(double duration_s) {
    platform::wait_for(std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(duration_s)));
}

std::size_t KeyBlockCounter::active() const {
    const std::lock_guard lock(mutex_);
    return active_;
}

bool KeyBlockCounter::wait_until_at_most(std::size_t count,
                                         std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return active_ <= count; });
}

void KeyBlockCounter::change(int delta) {
    {
        const std::lock_guard lock(mutex_);
        active_ = delta > 0 ? active_ + 1 : active_ - 1;
    }
    changed_.notify_all();
}

KeyBlockCounter::ActiveBlock::ActiveBlock(std::shared_ptr<KeyBlockCounter> counter)
    : counter_(std::move(counter)) {
    counter_->change(+1);
}

KeyBlockCounter::ActiveBlock::~ActiveBlock() {
    if (counter_) counter_->change(-1);
}

platform::HookDecision suppress_key(std::string_view event_key_name,
                                    std::string_view blocked_key_lower) {
    if (event_key_name.size() != blocked_key_lower.size()) return platform::HookDecision::Pass;
    for (std::size_t i = 0; i < event_key_name.size(); ++i) {
        if (lower_ascii(event_key_name[i]) != blocked_key_lower[i]) {
            return platform::HookDecision::Pass;
        }
    }
    return platform::HookDecision::Swallow;
}

platform::HookId install_block_hook(const KeyBlockContext& context, std::string_view key_name) {
    return context.key_hook->add_hook(
        [blocked = lower_ascii(key_name)](std::string_view event_key_name) {
            return suppress_key(event_key_name, blocked);
        });
}

void block_and_restore(const KeyBlockContext& context, const std::string& key_name,
                       double duration_s, std::optional<platform::HookId> installed) {
    auto& console = *context.console;
    try {
        console.print_line("[按键屏蔽] 开始屏蔽按键 '" + key_name + "'，持续 " +
                           format_seconds(duration_s) + " 秒...");
        const platform::HookId hook =
            installed ? *installed : install_block_hook(context, key_name);
        context.wait(duration_s);
        context.key_hook->remove_hook(hook);
        console.print_line("[按键屏蔽] 按键 '" + key_name + "' 屏蔽结束，已恢复");
    } catch (...) {
        console.print_line("[按键屏蔽] 错误: " + failure_text(std::current_exception()));
        try {
            context.key_hook->remove_all_hooks();
        } catch (...) {
            // Nothing more can be done; the failure is already on the console.
        }
    }
}

void start_key_block(const KeyBlockContext& context, std::string key_name, double duration_s,
                     std::optional<platform::HookId> installed) {
    try {
        KeyBlockCounter::ActiveBlock counted(context.counter);
        std::thread([context, key_name = std::move(key_name), duration_s, installed,
                     counted = std::move(counted)] {
            block_and_restore(context, key_name, duration_s, installed);
        }).detach();
    } catch (...) {
        if (installed) context.key_hook->remove_hook(*installed);
        throw;
    }
}

std::string format_seconds(double duration_s) {
    char buffer[32];
    const auto result = std::to_chars(std::begin(buffer), std::end(buffer), duration_s);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".en") == std::string::npos) text += ".0";
    return text;
}

}  // namespace keys
