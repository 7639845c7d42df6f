// The matcher's per-thread buffers: each thread has its own, a thread frees its
// own before it ends, and what no thread freed is freed when the program ends.
// The Windows build runs this file under Wine as well, where the end of the
// program is the part that used to fault (thread_local destructors on MinGW).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>

#include "matching/random_image.h"
#include "matching/template_search.h"
#include "matching/thread_buffers.h"

namespace {

using matching::detail::PerThread;

struct Counted {
    static inline std::atomic<int> alive{0};
    Counted() { ++alive; }
    ~Counted() { --alive; }
    int uses = 0;
};

TEST(ThreadBuffers, EachThreadKeepsItsOwnUntilItFreesIt) {
    Counted& mine = PerThread<Counted>::local();
    ++mine.uses;
    EXPECT_EQ(&PerThread<Counted>::local(), &mine);
    EXPECT_EQ(PerThread<Counted>::local().uses, 1);

    Counted* other = nullptr;
    std::thread([&other] {
        other = &PerThread<Counted>::local();
        PerThread<Counted>::release();
    }).join();
    EXPECT_NE(other, &mine);
    EXPECT_EQ(Counted::alive.load(), 1);  // the other thread's is freed

    PerThread<Counted>::release();
    EXPECT_EQ(Counted::alive.load(), 0);
    PerThread<Counted>::release();                   // nothing left: no effect
    EXPECT_EQ(PerThread<Counted>::local().uses, 0);  // a new one
    EXPECT_EQ(Counted::alive.load(), 1);
    // Left to the end of the program on purpose.
}

// Many short threads search, as the run's threads do at every start; half of
// them free their buffers, half leave them (a thread that searches outside a
// run), and the main thread keeps its own to the end of the program. Every
// thread gets the same answer, also on buffers made again after a free.
TEST(ThreadBuffers, SearchesOnShortThreadsAgreeAndEndCleanly) {
    const cv::Mat frame = matching::testing::random_image({160, 90}, 7);
    const cv::Mat templ = frame(cv::Rect(40, 30, 32, 16)).clone();
    const matching::MatchOutcome expected = matching::best_match(frame, templ);
    ASSERT_EQ(expected.location, cv::Point(40, 30));

    constexpr int ROUNDS = 12;
    constexpr int THREADS = 4;
    std::atomic<int> wrong{0};
    for (int round = 0; round < ROUNDS; ++round) {
        std::vector<std::thread> threads;
        for (int t = 0; t < THREADS; ++t) {
            threads.emplace_back([&, t] {
                for (int pass = 0; pass < 2; ++pass) {
                    const auto decision = matching::decide_threshold(frame, templ, 0.9);
                    const auto match = matching::best_match(frame, templ);
                    if (!decision.score_exact || decision.outcome.location != expected.location ||
                        match.location != expected.location || match.score != expected.score) {
                        ++wrong;
                    }
                    if (t % 2 == 0) matching::release_thread_buffers();
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
