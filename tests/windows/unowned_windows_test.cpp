// The windows that the player needs while in the game (tuning window, region
// border, match banner, image windows) are not owned by the control window:
// on Windows an owned window disappears whenever its owner is minimized.
// Run under Wine as a real Windows program.
#include <gtest/gtest.h>

#include <windows.h>

#include <QApplication>
#include <QPointer>

#include <opencv2/core.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "app/control/control_window.h"
#include "app/threshold_debug_window.h"
#include "ui/detection/alert_window.h"
#include "region/qt/region_border.h"
#include "ui/image_windows.h"
#include "ui/text_variable.h"

namespace {

// Opens the control window with four others, minimizes it and checks through the Win32 API that
// the others stay visible, then destroys it and checks that two of them go too. Window changes
// arrive through the event loop, so the test waits by pumping events until a condition holds or
// the limit passes. The condition is tested after each pump, and a condition that is never true
// makes a plain timed wait.
bool process_events_until(const std::function<bool()>& done,
                          std::chrono::milliseconds limit_ms = std::chrono::seconds(10)) {
    const auto limit = std::chrono::steady_clock::now() + limit_ms;
    while (std::chrono::steady_clock::now() < limit) {
        QApplication::processEvents();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Asks Windows rather than Qt, so the list holds what is really on screen. EnumWindows covers the
// whole desktop, hence the filter on this process's id.
std::vector<HWND> visible_top_level_windows() {
    std::vector<HWND> windows;
    EnumWindows(
        [](HWND window, LPARAM found) -> BOOL {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (process == GetCurrentProcessId() && IsWindowVisible(window) != 0) {
                reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
            }
            // Returning FALSE would end the enumeration early.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

TEST(UnownedWindows, StayVisibleWhileTheControlWindowIsMinimized) {
    auto root = std::make_unique<app::ControlWindow>();
    root->resize(400, 300);
    root->show();
    // winId() creates the native window if there is none yet, so the handle is valid for the
    // comparisons below.
    const auto root_window = reinterpret_cast<HWND>(root->winId());

    ui::TextVariable threshold(QStringLiteral("0.80"));
    QPointer<app::ThresholdDebugWindow> tuning;
    app::open_threshold_debug(tuning, threshold, root.get());
    auto* border = new region::RegionBorderWindow(
        {500, 400, 300, 200}, [] {}, root.get());
    detection::AlertWindow banner;
    banner.show();
    ui::show_image(QStringLiteral("VOze"), cv::Mat(60, 80, CV_8UC3, cv::Scalar(0, 200, 0)));

    std::vector<HWND> others;
    ASSERT_TRUE(process_events_until([&] {
        // The list is rebuilt on each poll; otherwise the same windows would be counted again and
        // reach four too soon.
        others.clear();
        for (HWND window : visible_top_level_windows()) {
            if (window != root_window) others.push_back(window);
        }
        // Four stands for the tuning window, the border, the banner and the image window.
        return others.size() >= 4;
    })) << "windows shown: "
        << others.size();
    for (HWND window : others) {
        // GW_OWNER gives the Win32 owner, which is separate from the QObject parent that decides
        // deletion.
        EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr) << "an owned window";
    }

    root->showMinimized();
    ASSERT_TRUE(process_events_until([&] { return IsIconic(root_window) != 0; }));
    // Whatever the minimize hides is gone after a moment.
    process_events_until([] { return false; }, std::chrono::milliseconds(500));
    for (HWND window : others) {
        EXPECT_NE(IsWindowVisible(window), 0) << "hidden with the control window";
    }

    // They still go with the control window.
    const QPointer<region::RegionBorderWindow> border_alive(border);
    // A QPointer turns null when its object is deleted, so both can be tested safely after the
    // reset.
    const QPointer<app::ThresholdDebugWindow> tuning_alive(tuning);
    root.reset();
    EXPECT_FALSE(border_alive);
    EXPECT_FALSE(tuning_alive);
}

}  // namespace

int main(int argc, char** argv) {
    // The widgets in the test need a QApplication, so it exists before any test runs.
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
