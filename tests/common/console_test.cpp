// The console's queue and held lines: a console that never returns must not
// stop the caller, nothing is lost silently, and held lines keep their order.
#include "common/console.h"
#include "support/recording_console.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/stuck_console_sink.h"

namespace common {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// Upper bound for each wait that should succeed; a broken console fails the assertion after this
// time instead of hanging the run.
constexpr auto WAIT_LIMIT = 10s;

using StuckSink = test_support::StuckConsoleSink;
using test_support::RecordingConsole;

TEST(QueuedConsole, LinesFromManyThreadsArriveWholeAndInEachThreadsOrder) {
    // Declared before the console, along with the mutex, because the sink holds references to both
    // and they must outlive whatever the console still writes while it is destroyed.
    Lines written;
    std::mutex mutex;
    {
        QueuedConsole console([&](std::string_view line) {
            const std::lock_guard lock(mutex);
            written.emplace_back(line);
        });
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&console, t] {
                for (int i = 0; i < 200; ++i) {
                    console.print_line("t" + std::to_string(t) + " " + std::to_string(i));
                }
            });
        }
        for (auto& thread : threads) thread.join();
        ASSERT_TRUE(console.flush(WAIT_LIMIT));
        // With 4 x 200 lines printed and none dropped, exactly 800 must have arrived, which the
        // size check below relies on.
        EXPECT_EQ(console.dropped_total(), 0u);
    }
    ASSERT_EQ(written.size(), 800u);
    // Holds the number each thread's next line must carry. Threads may interleave freely: "t2 7"
    // is right as soon as next[2] is 7, whatever the others have printed. Taking one character as
    // the thread number works while there are at most ten threads.
    int next[4] = {0, 0, 0, 0};
    for (const std::string& line : written) {
        const int t = line[1] - '0';
        EXPECT_EQ(line, "t" + std::to_string(t) + " " + std::to_string(next[t]));
        ++next[t];
    }
}

TEST(QueuedConsole, AStuckSinkNeverStopsTheCallerAndTheOverflowIsCounted) {
    // For overflowing cases, dropped is printed - 1 - capacity: 9 lines with capacity 4 put one in
    // the sink and four in the queue, and lose four.
    struct Case {
        std::size_t capacity;
        int printed;
        std::size_t dropped;
    };
    // The first line is in the stuck sink; `capacity` more wait in the queue.
    for (const Case c : {Case{4, 3, 0}, Case{4, 5, 0}, Case{4, 9, 4}, Case{1, 50, 48}}) {
        SCOPED_TRACE("capacity " + std::to_string(c.capacity) + ", " + std::to_string(c.printed) +
                     " lines");
        StuckSink stuck;
        QueuedConsole console(stuck.sink(), c.capacity);
        console.print_line("line 0");
        ASSERT_TRUE(stuck.wait_until_stuck());
        for (int i = 1; i < c.printed; ++i) console.print_line("line " + std::to_string(i));
        EXPECT_EQ(console.dropped_total(), c.dropped);
        EXPECT_FALSE(console.flush(0ms));

        stuck.release();
        ASSERT_TRUE(console.flush(WAIT_LIMIT));
        Lines expected;
        const int kept = c.printed - static_cast<int>(c.dropped);
        for (int i = 0; i < kept; ++i) expected.push_back("line " + std::to_string(i));
        if (c.dropped > 0) expected.push_back(dropped_lines_text(c.dropped));
        EXPECT_EQ(stuck.lines(), expected);
    }
}

TEST(QueuedConsole, DroppedCountIsReportedOnceAndStartsAgainAfterwards) {
    StuckSink stuck;
    QueuedConsole console(stuck.sink(), 1);
    console.print_line("a");
    ASSERT_TRUE(stuck.wait_until_stuck());
    console.print_line("b");
    console.print_line("c");  // dropped
    stuck.release();
    ASSERT_TRUE(console.flush(WAIT_LIMIT));
    // The flush before this has already let the notice out, so "d" must follow without a second
    // one.
    console.print_line("d");
    ASSERT_TRUE(console.flush(WAIT_LIMIT));
    EXPECT_EQ(stuck.lines(), (Lines{"a", "b", dropped_lines_text(1), "d"}));
    EXPECT_EQ(dropped_lines_text(3), "[控制台] 输出过快，已丢弃 3 行日志");
}

TEST(HeldLines, ThisThreadsLinesWaitUntilReleasedOtherThreadsDoNot) {
    RecordingConsole first;
    RecordingConsole second;
    {
        HeldLines held;
        first.print_line("1");
        second.print_line("2");
        {
            HeldLines inner;  // nested: its lines join the outer hold on release
            first.print_line("3");
        }
        // Joined at once, so the line is certain to have been printed before the check below,
        // while this thread's hold is still open.
        std::thread([&] { first.print_line("other thread"); }).join();
        EXPECT_EQ(first.lines(), (Lines{"other thread"}));
        EXPECT_TRUE(second.lines().empty());
        first.print_line("4");
        held.release();
        first.print_line("5");  // after the release: straight through
    }
    // Release prints in the order of the calls, and the end of the hold's scope must not print
    // those lines a second time.
    EXPECT_EQ(first.lines(), (Lines{"other thread", "1", "3", "4", "5"}));
    EXPECT_EQ(second.lines(), (Lines{"2"}));
}

}  // namespace
}  // namespace common
