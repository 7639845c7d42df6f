#include <gtest/gtest.h>

#include "platform/screen_grabber.h"

#include <X11/Xlib.h>

#include <array>
#include <cstdint>

#include "platform/platform_error.h"
#include "platform/x11/shm_image.h"
#include "test_client.h"

namespace {

using platform::BgraImage;

// 0xRRGGBB of the pixel at (x, y) of a grab.
unsigned long pixel_at(const BgraImage& image, int x, int y) {
    const std::uint8_t* p =
        image.data + y * image.stride_bytes + x * platform::BGRA_BYTES_PER_PIXEL;
    return (static_cast<unsigned long>(p[2]) << 16) | (static_cast<unsigned long>(p[1]) << 8) |
           p[0];
}

class ScreenGrabberTest : public ::testing::Test {
  protected:
    test_support::TestClient client;
    std::unique_ptr<platform::ScreenGrabber> grabber = platform::open_screen_grabber();
};

TEST_F(ScreenGrabberTest, ReadsBackWhatAnotherClientPainted) {
    client.paint(100, 200, 40, 30, 0x123456);
    client.paint(140, 200, 40, 30, 0xFF0080);
    client.paint(100, 230, 80, 10, 0x00FF00);

    const auto& image = grabber->grab(90, 195, 100, 50);
    ASSERT_EQ(image.width, 100);
    ASSERT_EQ(image.height, 50);
    ASSERT_GE(image.stride_bytes, 100u * platform::BGRA_BYTES_PER_PIXEL);
    struct Probe {
        int x, y;
        unsigned long rgb;
    };
    // Grab coordinates: the first window starts at (10, 5).
    constexpr std::array<Probe, 7> probes{{
        {10, 5, 0x123456},
        {49, 34, 0x123456},
        {50, 5, 0xFF0080},
        {89, 34, 0xFF0080},
        {10, 35, 0x00FF00},
        {89, 44, 0x00FF00},
        {10, 45, 0x000000},  // the root window below the painted ones
    }};
    for (const auto& probe : probes) {
        EXPECT_EQ(pixel_at(image, probe.x, probe.y), probe.rgb) << probe.x << ", " << probe.y;
    }

    // A second grab of another size at another place reuses the grabber.
    const auto& small = grabber->grab(140, 200, 3, 2);
    EXPECT_EQ(small.width, 3);
    EXPECT_EQ(pixel_at(small, 2, 1), 0xFF0080u);
}

TEST_F(ScreenGrabberTest, RectanglesNotWhollyOnTheScreenAreErrors) {
    struct Rect {
        int x, y, width, height;
    };
    constexpr std::array<Rect, 8> rejected{{
        {-1, 0, 10, 10},
        {0, -1, 10, 10},
        {1911, 0, 10, 10},
        {0, 1071, 10, 10},
        {5000, 5000, 1, 1},
        {0, 0, 1921, 1},
        {0, 0, 0, 10},
        {0, 0, 10, -5},
    }};
    for (const auto& r : rejected) {
        EXPECT_THROW(grabber->grab(r.x, r.y, r.width, r.height), platform::PlatformError)
            << r.x << ", " << r.y << ", " << r.width << " x " << r.height;
    }
    // Still alive and usable, up to the very edge.
    client.paint(1910, 1070, 10, 10, 0xABCDEF);
    const auto& corner = grabber->grab(1910, 1070, 10, 10);
    EXPECT_EQ(pixel_at(corner, 9, 9), 0xABCDEFu);
}

TEST_F(ScreenGrabberTest, SharedSegmentGrowsButNeverShrinks) {
    Display* display = client.display();
    const int screen = DefaultScreen(display);
    platform::x11::ShmImage shm(display, DefaultVisual(display, screen),
                                DefaultDepth(display, screen));
    shm.image_of_size(20, 10);
    EXPECT_EQ(shm.reallocations(), 1);
    shm.image_of_size(10, 20);  // same bytes
    shm.image_of_size(5, 5);
    EXPECT_EQ(shm.reallocations(), 1);
    EXPECT_EQ(shm.capacity_bytes(), 20u * 10u * platform::BGRA_BYTES_PER_PIXEL);
    const XImage* image = shm.image_of_size(100, 100);
    EXPECT_EQ(shm.reallocations(), 2);
    EXPECT_EQ(image->width, 100);
}

}  // namespace
