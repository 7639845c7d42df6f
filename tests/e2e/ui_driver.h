#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>

namespace e2e {

struct ScreenPoint {
    int x = 0;
    int y = 0;
};

// Drives the real control window through the X server, as a person would: it
// looks at the screen and moves and clicks the pointer with XTest.
class UiDriver {
  public:
    UiDriver();  // the DISPLAY server; throws std::runtime_error without one
    ~UiDriver();
    UiDriver(const UiDriver&) = delete;
    UiDriver& operator=(const UiDriver&) = delete;

    // The top-level window whose _NET_WM_NAME or WM_NAME is `title`, waiting up
    // to timeout_ms for it to be mapped.
    std::optional<Window> wait_for_window(const std::string& title, int timeout_ms);
    // Waits up to timeout_ms until no mapped window is titled `title`; false
    // when one still is. The server takes a program's windows down when it
    // sees the program's connection end, which may come after the process has
    // ended: a program started next must not be mistaken for the one before.
    bool wait_for_window_gone(const std::string& title, int timeout_ms);

    // The start button of the control window: the lowest orange button in it,
    // waiting up to timeout_ms for the window to be painted.
    std::optional<ScreenPoint> find_start_button(Window window, int timeout_ms);

    void click(ScreenPoint point);
    // Presses the left button at `from`, moves in steps to `to`, releases there.
    void drag(ScreenPoint from, ScreenPoint to);

    // Presses and releases the key of the X keysym called `keysym_name`
    // ("F10"), as a person at the keyboard, whichever window has the focus.
    void tap_key(const char* keysym_name);

    // Asks the window to close, as a window manager's close button does.
    void request_close(Window window);

    Display* display() const { return display_; }

  private:
    std::optional<ScreenPoint> look_for_start_button(Window window);

    Display* display_;
};

}  // namespace e2e
