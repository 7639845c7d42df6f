/*
 * Drives the named image windows through their free functions and inspects the resulting widgets.
 * Calls such as show_image queue work for the GUI thread, so a test makes its calls, delivers them
 * with run_posted, and only then looks up the window by title. The fixture destroys the windows
 * after each of its tests, because the tests share the same few names.
 */
#include "ui/image_windows.h"

#include <thread>

#include <QApplication>
#include <QImage>
#include <QThread>

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

#include "support/qt_test_application.h"
#include "ui/gui_thread.h"
#include "ui/image_window.h"

namespace ui {
namespace {

const QString VOZE = QStringLiteral("VOze");
const QString REGION = QStringLiteral("Region Preview");

// Takes width before height, as QSize does, and swaps them for cv::Mat, which wants rows first.
cv::Mat solid_bgr(int width, int height, cv::Scalar bgr) {
    return cv::Mat(height, width, CV_8UC3, bgr);
}

// Runs the work posted so far.
void run_posted() {
    // The tests run no event loop of their own, so queued calls wait until this delivers them. It
    // handles events for the calling thread's objects, hence it must be called on the GUI thread.
    QCoreApplication::sendPostedEvents();
}

// Hidden windows are found as well, so callers check isVisible separately. Two windows with one
// title fail the test here, whichever test asked; no match returns null.
ImageWindow* find_window(const QString& name) {
    ImageWindow* found = nullptr;
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = dynamic_cast<ImageWindow*>(widget);
            window != nullptr && window->windowTitle() == name) {
            found = window;
            ++count;
        }
    }
    EXPECT_LE(count, 1) << name.toStdString();
    return found;
}

class ImageWindowsTest : public ::testing::Test {
  protected:
    void TearDown() override {
        destroy_all_windows();
        // Delivers whatever the destruction left queued, so that no window or pending call reaches
        // the next test.
        run_posted();
    }
};

TEST_F(ImageWindowsTest, ShowCreatesOneWindowPerNameAndReplacesItsImage) {
    show_image(VOZE, solid_bgr(40, 30, {0, 0, 255}));
    EXPECT_EQ(find_window(VOZE), nullptr);  // posted, not yet run
    run_posted();

    ImageWindow* window = find_window(VOZE);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->testAttribute(Qt::WA_QuitOnClose));  // closing the main window quits
    EXPECT_EQ(window->size(), QSize(40, 30));
    // The scalar is in BGR order, so {0, 0, 255} is red.
    EXPECT_EQ(QColor(window->grab().toImage().pixel(20, 15)), QColor(255, 0, 0));

    show_image(VOZE, solid_bgr(60, 20, {255, 0, 0}));
    run_posted();
    // The same pointer means the window was reused; its size follows the new image because nobody
    // resized it.
    EXPECT_EQ(find_window(VOZE), window);
    EXPECT_EQ(window->size(), QSize(60, 20));
    EXPECT_EQ(QColor(window->grab().toImage().pixel(30, 10)), QColor(0, 0, 255));
}

TEST_F(ImageWindowsTest, AResizedWindowKeepsItsSizeAndFitsTheImage) {
    // The size is requested before there is an image, and must outlast the 20 by 20 picture shown
    // afterwards.
    resize_window(VOZE, 200, 100);
    make_window_topmost(VOZE);
    show_image(VOZE, solid_bgr(20, 20, {0, 255, 0}));
    run_posted();

    ImageWindow* window = find_window(VOZE);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(window->size(), QSize(200, 100));
    const QImage pixels = window->grab().toImage();
    EXPECT_EQ(QColor(pixels.pixel(100, 50)), QColor(0, 255, 0));  // scaled to 100 by 100, centred
    // The picture is enlarged five times, limited by the height of 100, and covers x from 50 to
    // 149; x = 10 lies in the black margin.
    EXPECT_EQ(QColor(pixels.pixel(10, 50)), QColor(Qt::black));
}

// A run's preview opens before any match: it says that it waits, at the
// region's size, on top, and the first picture replaces the text.
TEST_F(ImageWindowsTest, WaitingWindowShowsItsTextUntilTheFirstImage) {
    show_waiting_window(VOZE, QStringLiteral("等待匹配"));
    make_window_topmost(VOZE);
    resize_window(VOZE, 200, 100);
    run_posted();
    ImageWindow* window = find_window(VOZE);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // Showing the window must not take the keyboard focus from the program in use.
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(window->size(), QSize(200, 100));
    EXPECT_TRUE(window->image().isNull());
    // Grabs the window anew on each call, so it can be used before and after the image arrives.
    // Pure green has a lightness of about 127, below the limit of 200, so the green picture counts
    // as no white at all.
    const auto white_pixels = [&] {
        const QImage pixels = window->grab().toImage();
        int white = 0;
        for (int y = 0; y < pixels.height(); ++y) {
            for (int x = 0; x < pixels.width(); ++x)
                white += QColor(pixels.pixel(x, y)).lightness() > 200;
        }
        return white;
    };
    EXPECT_GT(white_pixels(), 20);  // the text, white on black

    show_image(VOZE, solid_bgr(20, 20, {0, 255, 0}));
    run_posted();
    EXPECT_FALSE(window->image().isNull());
    EXPECT_EQ(white_pixels(), 0);
    EXPECT_EQ(QColor(window->grab().toImage().pixel(100, 50)), QColor(0, 255, 0));
}

// Qt hides a widget when its window flags change, so going topmost has to show the window again.
TEST_F(ImageWindowsTest, TopmostKeepsAShownWindowShown) {
    show_image(VOZE, solid_bgr(10, 10, {0, 0, 0}));
    make_window_topmost(VOZE);
    run_posted();
    ImageWindow* window = find_window(VOZE);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(ImageWindowsTest, DestroyOneOrAll) {
    show_image(VOZE, solid_bgr(10, 10, {0, 0, 0}));
    show_image(REGION, solid_bgr(10, 10, {0, 0, 0}));
    run_posted();

    destroy_window(VOZE);
    // An unknown name must be ignored, without disturbing the call before it.
    destroy_window(QStringLiteral("never shown"));
    run_posted();
    EXPECT_EQ(find_window(VOZE), nullptr);
    EXPECT_NE(find_window(REGION), nullptr);

    destroy_all_windows();
    run_posted();
    EXPECT_EQ(find_window(REGION), nullptr);
}

TEST_F(ImageWindowsTest, CallsAfterTheUserClosedTheWindowAreSafe) {
    show_image(REGION, solid_bgr(10, 10, {0, 0, 0}));
    run_posted();
    ASSERT_NE(find_window(REGION), nullptr);
    find_window(REGION)->close();  // as the user would
    run_posted();

    // These calls arrive after the close and before a new image; the requested 50 by 40 must still
    // win over the image's 10 by 10.
    resize_window(REGION, 50, 40);
    make_window_topmost(REGION);
    show_image(REGION, solid_bgr(10, 10, {0, 0, 255}));
    run_posted();
    ImageWindow* window = find_window(REGION);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(50, 40));

    window->close();
    // No events are delivered between the close and this call, so destruction has to cope with a
    // window that was closed just before.
    destroy_window(REGION);
    run_posted();
    EXPECT_EQ(find_window(REGION), nullptr);
}

TEST_F(ImageWindowsTest, CallsFromAnotherThreadRunOnTheGuiThreadInOrder) {
    const Qt::HANDLE gui_thread = QThread::currentThreadId();
    Qt::HANDLE ran_on = nullptr;
    std::thread worker([&] {
        show_image(VOZE, solid_bgr(30, 10, {0, 0, 255}));
        resize_window(VOZE, 90, 30);
        // ran_on is captured by reference, which holds because run_posted executes this before the
        // test returns.
        post_to_gui_thread([&] { ran_on = QThread::currentThreadId(); });
    });
    // Joining first guarantees that all three calls are queued before they are delivered.
    worker.join();
    run_posted();

    EXPECT_EQ(ran_on, gui_thread);
    ImageWindow* window = find_window(VOZE);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(90, 30));
    // The resize changes only the window; the stored image keeps its own 30 by 10.
    EXPECT_EQ(window->image().size(), QSize(30, 10));
}

TEST(ImageWindowsInput, RejectsUnsupportedImagesOnTheCallingThread) {
    // The exception leaves show_image itself, with no run_posted, so the caller can catch it
    // instead of the GUI thread meeting it later.
    EXPECT_THROW(show_image(VOZE, cv::Mat(4, 4, CV_16UC3)), std::invalid_argument);
}

}  // namespace
}  // namespace ui
