#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "meter_sim/meter_run.h"

namespace meter_sim {

struct XDisplayCloser {
    void operator()(Display* display) const noexcept;
};
struct XImageDestroyer {
    void operator()(XImage* image) const noexcept;  // leaves the pixels alone
};
struct XGcFreer {
    Display* display = nullptr;
    void operator()(GC gc) const noexcept;
};

// The simulator's X11 window: an override-redirect window (placed exactly, no
// decorations) that takes the keyboard focus and takes it back whenever it is
// moved elsewhere, and a 32-bit client-side image through which frames are put.
// Owns its display connection; one thread uses it.
class SimWindow {
  public:
    // (x, y) in desktop pixels: the root position minus the primary monitor's
    // origin. Throws std::runtime_error without a display, with a screen that
    // is not 24-bit BGR, or when the window does not appear or get the focus.
    SimWindow(int x, int y, int width, int height);
    ~SimWindow();
    SimWindow(const SimWindow&) = delete;
    SimWindow& operator=(const SimWindow&) = delete;
    SimWindow(SimWindow&&) = delete;
    SimWindow& operator=(SimWindow&&) = delete;

    // Sends `area` of a window-sized BGR frame to the server (not yet flushed).
    void put(const cv::Mat& frame_bgr, const cv::Rect& area);
    void flush();
    // Returns once the server has handled every request sent so far.
    void sync();

    int connection_fd() const;
    // True when events are queued or readable without blocking.
    bool events_waiting();
    // The next queued event, reading what the connection holds; false when none.
    bool next_event(XEvent& event);
    // Handles focus loss; true when the event was a focus event.
    bool keep_focus(const XEvent& event);
    Window window() const { return window_; }

    // Lower-case name of the key of a key event ("w", "d", "space", ...).
    std::string key_name(XKeyEvent& event) const;
    // Whether the server holds the key down now (whoever pressed it).
    bool is_key_down(const std::string& key_name);
    // A key event through XTest, flushed; it reaches whoever has the focus or
    // holds a grab, like a key on the keyboard.
    void send_key(const std::string& key_name, KeyMotion motion);

  private:
    void wait_for_map();
    void take_focus();

    std::unique_ptr<Display, XDisplayCloser> display_;
    Window window_ = 0;
    std::unique_ptr<std::remove_pointer_t<GC>, XGcFreer> gc_;
    std::vector<char> pixels_;  // BGRX rows for image_, which only borrows them
    std::unique_ptr<XImage, XImageDestroyer> image_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace meter_sim
