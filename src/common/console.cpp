#include "common/console.h"
#include "common/stdout_flush.h"

#include <cstdlib>

#include "platform/console_output.h"

namespace common {
namespace {

thread_local HeldLines* t_held_lines = nullptr;

constexpr std::chrono::milliseconds EXIT_FLUSH_TIMEOUT_MS{1000};

QueuedConsole* g_stdout_console = nullptr;

}  // namespace

void Console::print_line(std::string_view line) {
    if (t_held_lines != nullptr) {
        t_held_lines->lines_.emplace_back(this, std::string(line));
        return;
    }
    write_line(line);
}

HeldLines::HeldLines() : outer_(t_held_lines) {
    t_held_lines = this;
}

HeldLines::~HeldLines() {
    release();
}

void HeldLines::release() {
    if (released_) return;
    released_ = true;
    t_held_lines = outer_;
    for (auto& [console, line] : lines_) console->print_line(line);
    lines_.clear();
}

QueuedConsole::QueuedConsole(Sink sink, std::size_t capacity)
    : sink_(std::move(sink)), capacity_(capacity == 0 ? 1 : capacity) {
    writer_ = std::thread([this] { run_writer(); });
}

QueuedConsole::~QueuedConsole() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    if (writer_.joinable()) writer_.join();
}

void QueuedConsole::write_line(std::string_view line) {
    {
        const std::lock_guard lock(mutex_);
        if (lines_.size() >= capacity_) {
            ++dropped_unreported_;
            ++dropped_total_;
            return;
        }
        lines_.emplace_back(line);
    }
    queued_.notify_one();
}

bool QueuedConsole::flush(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return drained_.wait_for(
        lock, timeout, [this] { return lines_.empty() && dropped_unreported_ == 0 && !writing_; });
}

std::size_t QueuedConsole::dropped_total() const {
    const std::lock_guard lock(mutex_);
    return dropped_total_;
}

void QueuedConsole::run_writer() {
    std::unique_lock lock(mutex_);
    for (;;) {
        queued_.wait(lock,
                     [this] { return stopping_ || !lines_.empty() || dropped_unreported_ > 0; });
        std::string line;
        if (!lines_.empty()) {
            line = std::move(lines_.front());
            lines_.pop_front();
        } else if (dropped_unreported_ > 0) {
            line = dropped_lines_text(dropped_unreported_);
            dropped_unreported_ = 0;
        } else {
            return;  // stopping, and everything is written
        }
        writing_ = true;
        lock.unlock();
        try {
            sink_(line);
        } catch (...) {
            // A console that cannot be written loses the line, nothing more.
        }
        lock.lock();
        writing_ = false;
        if (lines_.empty() && dropped_unreported_ == 0) drained_.notify_all();
    }
}

std::string dropped_lines_text(std::size_t count) {
    return "[控制台] 输出过快，已丢弃 " + std::to_string(count) + " 行日志";
}

Console& stdout_console() {
    static auto* const console = [] {
        // Immortal on purpose: threads that outlive main may still print.
        g_stdout_console = new QueuedConsole(platform::write_console_line);
        std::atexit([] { g_stdout_console->flush(EXIT_FLUSH_TIMEOUT_MS); });
        return g_stdout_console;
    }();
    return *console;
}

bool flush_stdout_console(std::chrono::milliseconds timeout) {
    stdout_console();
    return g_stdout_console->flush(timeout);
}

std::shared_ptr<Console> shared_stdout_console() {
    return std::shared_ptr<Console>(&stdout_console(), [](Console*) {});
}

}  // namespace common
