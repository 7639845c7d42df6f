#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace common {

class HeldLines;

// The program's log: one line per event. Lines come from many threads; each
// line is written whole. While a HeldLines lives on the calling thread, the
// thread's lines wait in it instead (see there).
class Console {
  public:
    virtual ~Console() = default;
    void print_line(std::string_view line);

  protected:
    virtual void write_line(std::string_view line) = 0;

  private:
    friend class HeldLines;
};

// Holds the console lines that the creating thread prints, for every console,
// until release() or its end, and then passes them on in the order printed.
// The key reaction prints nothing while its keys are going out this way.
class HeldLines {
  public:
    HeldLines();
    ~HeldLines();
    HeldLines(const HeldLines&) = delete;
    HeldLines& operator=(const HeldLines&) = delete;

    void release();

  private:
    friend class Console;
    HeldLines* outer_;
    std::vector<std::pair<Console*, std::string>> lines_;
    bool released_ = false;
};

// Hands lines to a writer thread through a bounded queue: print_line never
// waits on the sink (a console that a selection froze, a full pipe). When the
// queue is full the line is dropped and counted; the count is written once the
// queue has drained.
class QueuedConsole final : public Console {
  public:
    using Sink = std::function<void(std::string_view line)>;
    static constexpr std::size_t DEFAULT_CAPACITY = 4096;

    explicit QueuedConsole(Sink sink, std::size_t capacity = DEFAULT_CAPACITY);
    // Writes what is queued, then ends the writer. Waits for a stuck sink.
    ~QueuedConsole() override;
    QueuedConsole(const QueuedConsole&) = delete;
    QueuedConsole& operator=(const QueuedConsole&) = delete;

    // Waits until every queued line is written; false when the time ran out.
    bool flush(std::chrono::milliseconds timeout);
    std::size_t dropped_total() const;

  protected:
    void write_line(std::string_view line) override;

  private:
    void run_writer();

    Sink sink_;
    std::size_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable drained_;
    std::deque<std::string> lines_;
    std::size_t dropped_unreported_ = 0;
    std::size_t dropped_total_ = 0;
    bool writing_ = false;
    bool stopping_ = false;
    std::thread writer_;
};

// "[控制台] 输出过快，已丢弃 N 行日志"
std::string dropped_lines_text(std::size_t count);

// Standard output through a QueuedConsole. It is never destroyed, so
// background threads that outlive main (key blocks) may still print; what is
// queued at exit is written first (for a bounded time).
Console& stdout_console();
std::shared_ptr<Console> shared_stdout_console();

}  // namespace common
