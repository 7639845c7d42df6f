// The region tools on a real X server of their own: a 3840 x 1080 screen split
// into two monitors with the primary on the right, so the left monitor lies at
// negative desktop x. The pointer is driven with XTest as a person would.
#include <chrono>
#include <memory>
#include <optional>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/screen_grabber.h"
#include "region/region_border.h"
#include "region/region_selector.h"
#include "xvfb_server.h"

// Xlib last: its macros (Bool, Status, None, ...) clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "screen_layout.h"
#include "test_client.h"

namespace {

constexpr int MONITOR_WIDTH = 1920;
constexpr int MONITOR_HEIGHT = 1080;
constexpr int WAIT_LIMIT_MS = 5000;

// Runs the Qt event loop until `done` holds or the limit passes.
template <typename Predicate>
bool process_until(Predicate done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_LIMIT_MS);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        QTest::qWait(10);
    }
    return true;
}

class Pointer {
  public:
    Pointer() : display_(XOpenDisplay(nullptr)) {}
    ~Pointer() { XCloseDisplay(display_); }
    Pointer(const Pointer&) = delete;
    Pointer& operator=(const Pointer&) = delete;

    void move(int root_x, int root_y) {
        XTestFakeMotionEvent(display_, -1, root_x, root_y, CurrentTime);
        XFlush(display_);
        QTest::qWait(30);
    }
    void button(bool down) {
        XTestFakeButtonEvent(display_, 1, down ? True : False, CurrentTime);
        XFlush(display_);
        QTest::qWait(30);
    }
    void drag(int from_x, int from_y, int to_x, int to_y) {
        move(from_x, from_y);
        button(true);
        move((from_x + to_x) / 2, (from_y + to_y) / 2);
        move(to_x, to_y);
        button(false);
    }

  private:
    Display* display_;
};

struct Selection {
    int x, y, width, height;
    bool operator==(const Selection&) const = default;
};

// Opens an overlay over both monitors and drags on it from root point to root point.
std::optional<Selection> select_by_drag(int from_x, int from_y, int to_x, int to_y) {
    std::optional<Selection> chosen;
    QPointer<region::RegionSelector> selector = new region::RegionSelector(
        [&](int x, int y, int w, int h) {
            chosen = Selection{x, y, w, h};
        },
        {{0, 0, MONITOR_WIDTH, MONITOR_HEIGHT},
         {-MONITOR_WIDTH, 0, MONITOR_WIDTH, MONITOR_HEIGHT}});
    EXPECT_TRUE(process_until([&] { return selector && selector->isVisible(); }));
    EXPECT_EQ(selector->geometry(), QRect(0, 0, 2 * MONITOR_WIDTH, MONITOR_HEIGHT));
    Pointer pointer;
    pointer.drag(from_x, from_y, to_x, to_y);
    EXPECT_TRUE(process_until([&] { return selector.isNull(); }));  // closed after the release
    return chosen;
}

TEST(RegionSelectorX11, DragOnTheLeftMonitorReportsNegativeX) {
    EXPECT_EQ(select_by_drag(400, 300, 100, 100), (Selection{100 - MONITOR_WIDTH, 100, 300, 200}));
}

TEST(RegionSelectorX11, DragAtThePrimaryTopLeftReportsTheOrigin) {
    EXPECT_EQ(select_by_drag(MONITOR_WIDTH, 0, MONITOR_WIDTH + 120, 80),
              (Selection{0, 0, 120, 80}));
}

TEST(RegionSelectorX11, TooSmallADragSelectsNothing) {
    EXPECT_EQ(select_by_drag(MONITOR_WIDTH + 50, 50, MONITOR_WIDTH + 60, 200), std::nullopt);
}

TEST(RegionBorderX11, SitsExactlyOnTheRegionAndLetsClicksThrough) {
    // A window of another client beneath the border records button presses.
    test_support::TestClient client;
    client.paint(MONITOR_WIDTH + 100, 200, 300, 150, 0x202020);
    Display* display = client.display();
    Window beneath = 0;
    {
        Window root_return = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count);
        ASSERT_GT(count, 0u);
        beneath = children[count - 1];  // the window just painted is on top
        XFree(children);
    }
    XSelectInput(display, beneath, ButtonPressMask | ExposureMask);
    XSync(display, False);

    region::RegionBorderWindow border({100, 200, 300, 150}, {}, nullptr);
    ASSERT_TRUE(process_until([&] { return border.isVisible(); }));
    QTest::qWait(200);  // let it paint

    auto grabber = platform::open_screen_grabber();
    const auto pixel = [&](int x, int y) {
        const auto& image = grabber->grab(x, y, 1, 1);
        return (static_cast<unsigned>(image.data[2]) << 16) | (image.data[1] << 8) | image.data[0];
    };
    // The green line of width 3 runs one pixel inside the region's edge.
    EXPECT_EQ(pixel(100 + 150, 200 + 1), 0x00FF00u);
    EXPECT_EQ(pixel(100 + 1, 200 + 75), 0x00FF00u);
    EXPECT_EQ(pixel(100 + 298, 200 + 75), 0x00FF00u);
    EXPECT_NE(pixel(100 + 150, 200 - 3), 0x00FF00u);  // nothing outside the region

    Pointer pointer;
    pointer.move(MONITOR_WIDTH + 250, 275);
    pointer.button(true);
    pointer.button(false);
    bool clicked = false;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_LIMIT_MS);
    while (!clicked && std::chrono::steady_clock::now() < limit) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            clicked = clicked || (event.type == ButtonPress && event.xbutton.window == beneath);
        }
        QTest::qWait(10);
    }
    EXPECT_TRUE(clicked) << "the click inside the border did not reach the window beneath";
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Test discovery lists the tests only; it needs no server.
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]).rfind("--gtest_list_tests", 0) == 0) return RUN_ALL_TESTS();
    }
    test_support::XvfbServer server("3840x1080x24");
    test_support::ScopedDisplay scoped(server.display_name());
    {
        Display* display = XOpenDisplay(nullptr);
        if (!display ||
            !test_support::split_screen_primary_right(display, MONITOR_WIDTH, MONITOR_HEIGHT)) {
            return 1;
        }
        XCloseDisplay(display);
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
