// The region tools on a real X server of their own: a 3840 x 1080 screen split
// into two monitors with the primary on the right, so the left monitor lies at
// negative desktop x. The pointer is driven with XTest as a person would.
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "detection/frame/template_matcher.h"
#include "imaging/frame_conversion.h"
#include "platform/screen_grabber.h"
#include "region/qt/region_border.h"
#include "region/qt/region_selector.h"
#include "region/qt/region_tools.h"
#include "ui/message_dialogs.h"
#include "xvfb_server.h"

// Xlib last: its macros (Bool, Status, None, ...) clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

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

unsigned pixel_at(platform::ScreenGrabber& grabber, int x, int y) {
    const auto& image = grabber.grab(x, y, 1, 1);
    return (static_cast<unsigned>(image.data[2]) << 16) | (image.data[1] << 8) | image.data[0];
}

// Channel by channel within `tolerance`.
bool near_colour(unsigned actual, unsigned expected, int tolerance) {
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) return false;
    }
    return true;
}

unsigned dimmed(unsigned rgb) {
    unsigned result = 0;
    for (int shift : {0, 8, 16}) {
        const unsigned c = (rgb >> shift) & 0xFF;
        result |= (c * (255 - 77) / 255) << shift;  // the desktop at 70 %
    }
    return result;
}

class NoDialogs final : public ui::MessageDialogs {
  public:
    void show_information(const QString&, const QString&) override {}
    void show_error(const QString&, const QString&) override {}
};

region::RegionSelector* open_selector_of(region::RegionTools& tools,
                                         std::optional<Selection>& chosen) {
    tools.open_selector([&](int x, int y, int w, int h) { chosen = Selection{x, y, w, h}; });
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* selector = qobject_cast<region::RegionSelector*>(top)) return selector;
    }
    return nullptr;
}

region::RegionTools make_tools() {
    return region::RegionTools(
        nullptr, std::make_shared<NoDialogs>(), [] { return platform::open_screen_grabber(); },
        [] {
            return std::vector<region::DesktopRect>{
                {0, 0, MONITOR_WIDTH, MONITOR_HEIGHT},
                {-MONITOR_WIDTH, 0, MONITOR_WIDTH, MONITOR_HEIGHT}};
        });
}

// Without a compositor a translucent window is drawn opaque: the overlay must
// paint the desktop itself.
TEST(RegionSelectorX11, OverlayShowsTheDesktopDimmedAndTheSelectionBright) {
    test_support::TestClient client;
    constexpr unsigned PAINTED = 0xC08040;
    client.paint(MONITOR_WIDTH + 200, 200, 400, 300, PAINTED);  // desktop (200, 200)
    auto grabber = platform::open_screen_grabber();
    ASSERT_EQ(pixel_at(*grabber, 300, 300), PAINTED);

    std::optional<Selection> chosen;
    region::RegionTools tools = make_tools();
    QPointer<region::RegionSelector> selector = open_selector_of(tools, chosen);
    ASSERT_TRUE(selector);
    ASSERT_TRUE(process_until([&] { return selector->isVisible(); }));
    EXPECT_FALSE(selector->frozen_desktop().isNull());
    // Painting may take a while on a loaded machine.
    EXPECT_TRUE(process_until([&] {
        return near_colour(pixel_at(*grabber, 300, 300), dimmed(PAINTED), 2);
    })) << std::hex
        << pixel_at(*grabber, 300, 300);

    Pointer pointer;
    pointer.move(MONITOR_WIDTH + 250, 250);
    pointer.button(true);
    pointer.move(MONITOR_WIDTH + 350, 320);
    pointer.move(MONITOR_WIDTH + 400, 350);
    // Inside the selection: as it is; outside: dimmed.
    EXPECT_TRUE(process_until([&] { return pixel_at(*grabber, 300, 300) == PAINTED; }));
    EXPECT_TRUE(near_colour(pixel_at(*grabber, 500, 450), dimmed(PAINTED), 2));
    pointer.button(false);
    ASSERT_TRUE(process_until([&] { return selector.isNull(); }));
    EXPECT_EQ(chosen, (Selection{250, 250, 150, 100}));
}

TEST(RegionSelectorX11, EscapeCancelsWhileAnotherWindowHadTheFocus) {
    test_support::TestClient client;
    client.focus_window();  // another client holds the keyboard focus
    std::optional<Selection> chosen;
    region::RegionTools tools = make_tools();
    QPointer<region::RegionSelector> selector = open_selector_of(tools, chosen);
    ASSERT_TRUE(selector);
    ASSERT_TRUE(process_until([&] { return selector->isVisible(); }));
    Display* display = client.display();
    // Another client cannot take the keyboard: the overlay holds it.
    EXPECT_TRUE(process_until([&] {
        const int status = XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync,
                                         GrabModeAsync, CurrentTime);
        if (status == GrabSuccess) XUngrabKeyboard(display, CurrentTime);
        XSync(display, False);
        return status == AlreadyGrabbed;
    }));
    client.focus_window();  // the game takes the focus back while the overlay is open
    const KeyCode escape = XKeysymToKeycode(display, XK_Escape);
    XTestFakeKeyEvent(display, escape, True, CurrentTime);
    XTestFakeKeyEvent(display, escape, False, CurrentTime);
    XFlush(display);
    EXPECT_TRUE(process_until([&] { return selector.isNull(); }));
    EXPECT_EQ(chosen, std::nullopt);
    // The keyboard grab went with the overlay: keys reach the focused window
    // again (the focus itself went to the overlay when it opened).
    client.focus_window();
    client.clear();
    const KeyCode a = XKeysymToKeycode(display, XK_a);
    XTestFakeKeyEvent(display, a, True, CurrentTime);
    XTestFakeKeyEvent(display, a, False, CurrentTime);
    XFlush(display);
    EXPECT_TRUE(client.wait_for({test_support::KeyEventType::Press, XK_a}));
}

// Stripes of several colours under the region, so that any foreign pixel in
// it changes the picture.
void paint_pattern(test_support::TestClient& client, int desktop_x, int desktop_y, int width,
                   int height) {
    constexpr unsigned COLOURS[] = {0x202020, 0xD04010, 0x10A0E0, 0xF0F0F0, 0x603090};
    const int stripe = width / 5;
    for (int i = 0; i < 5; ++i) {
        client.paint(MONITOR_WIDTH + desktop_x + i * stripe, desktop_y,
                     i == 4 ? width - 4 * stripe : stripe, height, COLOURS[i]);
    }
}

TEST(RegionBorderX11, LiesJustOutsideTheRegionAndLetsClicksThrough) {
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
    auto grabber = platform::open_screen_grabber();
    const auto pixel = [&](int x, int y) { return pixel_at(*grabber, x, y); };
    ASSERT_TRUE(process_until([&] { return pixel(250, 199) == 0x00FF00u; }));  // painted
    // The green line of width 3 runs just outside the region's edge.
    for (const auto& [x, y] : {std::pair{100 + 150, 200 - 1}, std::pair{100 + 150, 200 - 3},
                               std::pair{100 - 1, 200 + 75}, std::pair{100 + 300, 200 + 75},
                               std::pair{100 + 302, 200 + 75}, std::pair{100 + 150, 200 + 150}}) {
        EXPECT_EQ(pixel(x, y), 0x00FF00u) << x << "," << y;
    }
    // Inside, the pixels under it, up to the edge.
    for (const auto& [x, y] : {std::pair{100, 200}, std::pair{100 + 150, 200 + 75},
                               std::pair{100 + 299, 200 + 149}, std::pair{100 + 10, 200 + 5}}) {
        EXPECT_EQ(pixel(x, y), 0x202020u) << x << "," << y;
    }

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

TEST(RegionBorderX11, DetectionFramesWithTheBorderShownStillMatch) {
    test_support::TestClient client;
    const region::DesktopRect region{300, 400, 250, 120};
    paint_pattern(client, region.x, region.y, region.width, region.height);
    auto grabber = platform::open_screen_grabber();
    const auto frame = [&] {
        return imaging::bgr_from_grab(
            grabber->grab(region.x, region.y, region.width, region.height));
    };
    const cv::Mat before = frame();  // the template: the whole region as it is

    region::RegionBorderWindow border(region, {}, nullptr);
    ASSERT_TRUE(process_until([&] { return border.isVisible(); }));
    ASSERT_TRUE(process_until(  // painted: its line shows just above the region
        [&] { return pixel_at(*grabber, region.x + 10, region.y - 1) == 0x00FF00u; }));
    const cv::Mat with_border = frame();
    EXPECT_EQ(cv::norm(before, with_border, cv::NORM_INF), 0.0);
    const detection::MatchOutcome outcome =
        detection::pyramid_template_matching(with_border, before);
    EXPECT_DOUBLE_EQ(outcome.score, 1.0);
    EXPECT_EQ(outcome.location, cv::Point(0, 0));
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
