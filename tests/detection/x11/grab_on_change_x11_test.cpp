// The capture thread of a run on an Xvfb of the test's own: with DAMAGE it
// grabs when the region is drawn into, without it on its timer. The test takes
// the frames itself, as a matching worker would.
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "detection/frame/capture_worker.h"
#include "detection/frame/grab_trigger.h"
#include "platform/screen_changes.h"
#include "platform/screen_grabber.h"
#include "support/engine_harness.h"
#include "support/wait.h"
#include "test_client.h"
#include "xvfb_server.h"

namespace detection {
namespace {

using namespace testing;
using namespace std::chrono_literals;
using test_support::wait_until;

// The region: root (200, 150), 160 x 120.
constexpr int LEFT = 200;
constexpr int TOP = 150;
constexpr int WIDTH = 160;
constexpr int HEIGHT = 120;

// Counts the grabs of the real XShm grabber.
class CountingGrabber final : public platform::ScreenGrabber {
  public:
    CountingGrabber(std::unique_ptr<platform::ScreenGrabber> inner, std::atomic<int>& count)
        : inner_(std::move(inner)), count_(count) {}
    const platform::BgraImage& grab(int x, int y, int width, int height) override {
        const platform::BgraImage& image = inner_->grab(x, y, width, height);
        count_.fetch_add(1);
        return image;
    }

  private:
    std::unique_ptr<platform::ScreenGrabber> inner_;
    std::atomic<int>& count_;
};

// 0xRRGGBB of the region's centre in a frame.
unsigned long centre_rgb(const FrameData& frame) {
    const cv::Vec3b p = frame.original.at<cv::Vec3b>(HEIGHT / 2, WIDTH / 2);
    return (static_cast<unsigned long>(p[2]) << 16) | (static_cast<unsigned long>(p[1]) << 8) |
           p[0];
}

class GrabOnChangeTest : public ::testing::Test {
  protected:
    explicit GrabOnChangeTest(
        test_support::DamageExtension damage = test_support::DamageExtension::Present)
        : server_("800x600x24", damage), display_(server_.display_name()) {
        edit_settings(h.state, [&](settings::SettingsState& s) {
            s.region = {std::to_string(LEFT), std::to_string(TOP), std::to_string(WIDTH),
                        std::to_string(HEIGHT)};
        });
    }

    // The real grabber (counted) and the real change watch.
    EngineServices services() {
        EngineServices s = h.services(h.system_clock);
        s.open_grabber = [this] {
            return std::make_unique<CountingGrabber>(platform::open_screen_grabber(), grabs_);
        };
        s.open_change_watch = [](const platform::DesktopRect& region) {
            return platform::open_screen_change_watch(region);
        };
        return s;
    }

    // The next frame, taken as a waiting worker takes it.
    std::optional<FrameData> take() {
        auto frame = run->frame_queue.get_newest_for(test_support::EVENT_TIMEOUT);
        if (frame) frames_.push_back(*frame);
        return frame;
    }
    // Takes frames on a thread of its own until stop_taking().
    void keep_taking() {
        taker_ = std::thread([this] {
            while (!taking_done_.load()) {
                auto frame = run->frame_queue.get_newest_for(20ms);
                if (!frame) continue;
                const std::lock_guard lock(mutex_);
                frames_.push_back(std::move(*frame));
            }
        });
    }
    std::vector<FrameData> stop_taking() {
        taking_done_.store(true);
        if (taker_.joinable()) taker_.join();
        const std::lock_guard lock(mutex_);
        return frames_;
    }
    int grabs() const { return grabs_.load(); }
    bool taken_with(unsigned long centre) {
        const std::lock_guard lock(mutex_);
        for (const FrameData& frame : frames_) {
            if (centre_rgb(frame) == centre) return true;
        }
        return false;
    }

    test_support::XvfbServer server_;
    test_support::ScopedDisplay display_;
    test_support::TestClient client_;
    EngineHarness h;
    EngineContext engine{services()};
    std::shared_ptr<RunContext> run = std::make_shared<RunContext>(1);

  private:
    std::atomic<int> grabs_{0};
    std::thread taker_;
    std::atomic<bool> taking_done_{false};
    std::mutex mutex_;
    std::vector<FrameData> frames_;
};

TEST_F(GrabOnChangeTest, ADrawingInsideTheRegionGivesOneNewPicture) {
    std::vector<FrameData> frames;
    {
        RunThread capture(engine, run, capture_screen_thread);
        keep_taking();
        ASSERT_TRUE(wait_until([&] { return grabs() >= 1; }));
        client_.paint(LEFT + 40, TOP + 30, 80, 60, 0x3366CC);
        ASSERT_TRUE(wait_until([&] { return taken_with(0x3366CC); }));
        // Then two grabs with nothing drawn (every CHANGELESS_GRAB_PERIOD_S),
        // which must repeat the picture.
        const int after_paint = grabs();
        ASSERT_TRUE(wait_until([&] { return grabs() >= after_paint + 2; }));
        frames = stop_taking();
    }
    EXPECT_TRUE(contains_line(h.console, "截图方式: 画面变化时截图（X11 DAMAGE）"));
    EXPECT_TRUE(h.view.has_event("status_tooltip:截图方式: 画面变化时截图（X11 DAMAGE）"));
    ASSERT_GE(frames.size(), 3U);
    EXPECT_FALSE(frames.front().grab.unchanged);
    int new_pictures = 0;
    for (std::size_t i = 1; i < frames.size(); ++i) {
        if (!frames[i].grab.unchanged) {
            ++new_pictures;
            EXPECT_EQ(centre_rgb(frames[i]), 0x3366CCUL);
        }
    }
    EXPECT_EQ(new_pictures, 1);
    EXPECT_EQ(centre_rgb(frames.back()), 0x3366CCUL);
}

// Drawing elsewhere on the screen wakes no grab: only the grabs with nothing
// drawn happen (timed grabs would be a hundred a second).
TEST_F(GrabOnChangeTest, DrawingOutsideTheRegionWakesNoGrab) {
    std::vector<FrameData> frames;
    int during = 0;
    double elapsed_s = 0.0;
    {
        RunThread capture(engine, run, capture_screen_thread);
        keep_taking();
        ASSERT_TRUE(wait_until([&] { return grabs() >= 1; }));
        const int before = grabs();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 10; ++i) {
            client_.paint(10 + 30 * i, 10, 25, 25, 0x112233 * (i + 1));          // above the region
            client_.paint(LEFT + WIDTH + 5, TOP + 10 * i, 20, 8, 0x445566 + i);  // right of it
        }
        std::this_thread::sleep_until(start + 1s);
        during = grabs() - before;
        elapsed_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        frames = stop_taking();
    }
    // A bound, not a time: at most one grab per period with nothing drawn.
    EXPECT_LE(during, static_cast<int>(elapsed_s / CHANGELESS_GRAB_PERIOD_S) + 1);
    for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_TRUE(frames[i].grab.unchanged) << i;
}

// Pictures drawn while the worker is busy are not grabbed one by one: the
// grab after the match shows the last of them.
TEST_F(GrabOnChangeTest, ABurstDuringAMatchEndsWithTheLastPicture) {
    RunThread capture(engine, run, capture_screen_thread);
    ASSERT_TRUE(take().has_value());
    const unsigned long burst[] = {0xAA0000, 0x00AA00, 0x0000AA, 0xABCDEF};
    for (const unsigned long rgb : burst) client_.paint(LEFT, TOP, WIDTH, HEIGHT, rgb);
    const std::optional<FrameData> next = take();
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(centre_rgb(*next), 0xABCDEFUL);
    EXPECT_FALSE(next->grab.unchanged);
    // Whatever comes after repeats it.
    const std::optional<FrameData> after = take();
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(centre_rgb(*after), 0xABCDEFUL);
    EXPECT_TRUE(after->grab.unchanged);
}

class GrabWithoutDamageTest : public GrabOnChangeTest {
  protected:
    GrabWithoutDamageTest() : GrabOnChangeTest(test_support::DamageExtension::Missing) {}
};

// Without DAMAGE the run grabs on its timer, drawing or not, and says so.
TEST_F(GrabWithoutDamageTest, TheTimedGrabsRun) {
    {
        RunThread capture(engine, run, capture_screen_thread);
        keep_taking();
        // With nothing drawn, grabs on change would take a minute for these.
        ASSERT_TRUE(wait_until([&] { return grabs() >= 100; }));
        stop_taking();
    }
    const std::string line = "截图方式: 每 10 ms 定时截图（X 服务器没有 DAMAGE 扩展）";
    EXPECT_TRUE(contains_line(h.console, line));
    EXPECT_TRUE(h.view.has_event("status_tooltip:" + line));
}

}  // namespace
}  // namespace detection
