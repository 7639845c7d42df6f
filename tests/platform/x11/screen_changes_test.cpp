// Drawing into a region reported through DAMAGE, on an Xvfb of the test's own
// (no other test draws there). Waits end at deadlines or on reported drawing;
// nothing here measures time.
#include <gtest/gtest.h>

#include "platform/screen_changes.h"

#include <chrono>
#include <memory>
#include <thread>

#include "test_client.h"
#include "xvfb_server.h"

namespace {

using platform::ChangeWait;
using namespace std::chrono_literals;

// The region watched: root (200, 150), 160 x 120 (the desktop origin is the
// root's on a one-monitor server).
constexpr platform::DesktopRect REGION{200, 150, 160, 120};
// Long enough for the server to have sent what it sends for earlier drawing:
// every paint below waits until its window is on the screen first.
constexpr auto QUIET_WAIT = 300ms;
constexpr auto CHANGE_WAIT = 20s;

platform::SteadyTime in(std::chrono::steady_clock::duration d) {
    return std::chrono::steady_clock::now() + d;
}

class ScreenChangesTest : public ::testing::Test {
  protected:
    ScreenChangesTest() {
        platform::ScreenChangeSupport support = platform::open_screen_change_watch(REGION);
        watch_ = std::move(support.watch);
    }

    platform::ScreenChangeWatch& watch() { return *watch_; }
    // The first wait reports the change that nothing was grabbed before; then
    // the new server may still paint its root window once.
    void take_opening_change() {
        ASSERT_NE(watch_, nullptr);
        ASSERT_EQ(watch().wait_for_change(in(CHANGE_WAIT), nullptr), ChangeWait::Changed);
        constexpr int MAX_SETTLING_REPORTS = 5;
        int reports = 0;
        while (watch().wait_for_change(in(QUIET_WAIT), nullptr) == ChangeWait::Changed) {
            ASSERT_LT(++reports, MAX_SETTLING_REPORTS) << "the new screen does not settle";
        }
    }

    test_support::XvfbServer server_{"800x600x24"};
    test_support::ScopedDisplay display_{server_.display_name()};
    test_support::TestClient client_;

  private:
    std::unique_ptr<platform::ScreenChangeWatch> watch_;
};

TEST_F(ScreenChangesTest, DrawingInsideTheRegionIsReportedOnce) {
    take_opening_change();
    struct Case {
        const char* where;
        int x, y, width, height;
    };
    const Case cases[] = {
        {"wholly inside", 250, 180, 20, 20},
        {"overlapping the left edge by one pixel", 150, 200, 51, 10},
        {"overlapping the bottom right corner", 359, 269, 40, 40},
        {"covering the region", 100, 100, 400, 300},
    };
    unsigned long colour = 0x102030;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        client_.paint(c.x, c.y, c.width, c.height, colour += 0x050505);
        EXPECT_EQ(watch().wait_for_change(in(CHANGE_WAIT), nullptr), ChangeWait::Changed);
        EXPECT_EQ(watch().wait_for_change(in(QUIET_WAIT), nullptr), ChangeWait::Elapsed);
    }
}

TEST_F(ScreenChangesTest, DrawingOutsideTheRegionEndsNoWait) {
    take_opening_change();
    // Just outside every edge, touching it.
    client_.paint(100, 150, 100, 50, 0xFF0000);  // left of it
    client_.paint(360, 150, 50, 50, 0x00FF00);   // right of it
    client_.paint(200, 100, 160, 50, 0x0000FF);  // above it
    client_.paint(200, 270, 160, 50, 0xFFFF00);  // below it
    client_.paint(0, 0, 30, 30, 0x00FFFF);
    EXPECT_EQ(watch().wait_for_change(in(QUIET_WAIT), nullptr), ChangeWait::Elapsed);
}

// Drawing while the caller is busy (grabbing, matching) is kept: many drawings
// give one report, which comes at once with the next wait.
TEST_F(ScreenChangesTest, DrawingBetweenWaitsIsCoalescedIntoOneReport) {
    take_opening_change();
    for (int i = 0; i < 5; ++i) client_.paint(210 + i * 10, 160, 30, 30, 0x203040 + i);
    EXPECT_EQ(watch().wait_for_change(in(CHANGE_WAIT), nullptr), ChangeWait::Changed);
    EXPECT_EQ(watch().wait_for_change(in(QUIET_WAIT), nullptr), ChangeWait::Elapsed);
}

TEST_F(ScreenChangesTest, AWakeUpEndsTheWaitAtOnceAndStaysSet) {
    take_opening_change();
    platform::WakeEvent wake;
    std::thread setter([&] {
        std::this_thread::sleep_for(50ms);
        wake.set();
    });
    EXPECT_EQ(watch().wait_for_change(in(CHANGE_WAIT), &wake), ChangeWait::Woken);
    setter.join();
    EXPECT_EQ(watch().wait_for_change(in(CHANGE_WAIT), &wake), ChangeWait::Woken);
}

TEST(ScreenChangesWithoutDamage, NoWatchAndTheReasonSaid) {
    test_support::XvfbServer server("640x480x24", test_support::DamageExtension::Missing);
    test_support::ScopedDisplay display(server.display_name());
    const platform::ScreenChangeSupport support = platform::open_screen_change_watch(REGION);
    EXPECT_EQ(support.watch, nullptr);
    EXPECT_EQ(support.unavailable_reason, "X 服务器没有 DAMAGE 扩展");
}

}  // namespace
