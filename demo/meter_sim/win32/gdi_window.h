#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include <opencv2/core.hpp>

#include "meter_sim/meter_run.h"

namespace meter_sim {

// The Windows simulator's window: a topmost popup at an exact desktop position
// (physical pixels; the program is per-monitor DPI aware) drawn with GDI from a
// 32-bit DIB section, which takes the keyboard focus and takes it back
// whenever another window gets it. One thread uses it: the one that made it.
class GdiWindow {
  public:
    // Called for every key message the window receives, in order.
    using KeyHandler = std::function<void(KeyMotion motion, const std::string& key_name)>;

    // Throws std::runtime_error when the window cannot be made.
    GdiWindow(int x, int y, int width, int height, KeyHandler on_key);
    ~GdiWindow();
    GdiWindow(const GdiWindow&) = delete;
    GdiWindow& operator=(const GdiWindow&) = delete;
    GdiWindow(GdiWindow&&) = delete;
    GdiWindow& operator=(GdiWindow&&) = delete;

    // Copies `area` of a window-sized BGR frame to the window and waits until
    // GDI has carried the drawing out (GdiFlush).
    void put(const cv::Mat& frame_bgr, const cv::Rect& area);

    // Waits for messages until the deadline (milliseconds from now) and
    // handles every one that is there; true once a close was asked for.
    bool pump(int timeout_ms);
    void keep_focus();
    // How often another window had the foreground and was asked to give it back.
    int focus_takebacks() const noexcept { return focus_takebacks_; }

    // The key as the system's keyboard state has it now (whoever pressed it).
    static bool is_key_down(const std::string& key_name);
    // A key event as from the keyboard (SendInput, no marker of any program).
    static void send_key(const std::string& key_name, KeyMotion motion);

  private:
    static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM w, LPARAM l);
    void paint_all();

    HWND window_ = nullptr;
    HDC memory_dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_bitmap_ = nullptr;
    unsigned char* pixels_ = nullptr;  // BGRA rows of the DIB section, top-down
    int width_ = 0;
    int height_ = 0;
    KeyHandler on_key_;
    bool close_requested_ = false;
    int focus_takebacks_ = 0;
};

}  // namespace meter_sim
