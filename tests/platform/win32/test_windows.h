#pragma once

#include <windows.h>

#include <functional>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

namespace test_support {

enum class KeyEventType { Press, Release };

// One key message as the window received it.
struct KeyMessage {
    KeyEventType type;
    int virtual_key;  // wParam; 0 when injected by scan code under Wine
    int scan_code;    // bits 16..23 of lParam
    bool extended;    // bit 24 of lParam
    bool operator==(const KeyMessage&) const = default;
};

inline void PrintTo(const KeyMessage& key, std::ostream* out) {
    *out << (key.type == KeyEventType::Press ? "press" : "release") << " vk " << key.virtual_key
         << " scan " << key.scan_code << (key.extended ? " extended" : "");
}

// Windows of the test on a thread of their own that pumps messages all the
// time (Wine paints and delivers keys only while the owning thread pumps).
class TestWindows {
  public:
    TestWindows();
    ~TestWindows();
    TestWindows(const TestWindows&) = delete;
    TestWindows& operator=(const TestWindows&) = delete;
    TestWindows(TestWindows&&) = delete;
    TestWindows& operator=(TestWindows&&) = delete;

    // A window that is the foreground window and has the keyboard focus.
    void focus_window();
    // A topmost borderless window of one colour (0xRRGGBB) at desktop
    // coordinates, painted before the call returns.
    void paint(int x, int y, int width, int height, unsigned long rgb);

    // Waits until a message of the type with that virtual key (or scan code)
    // has arrived; false after the timeout.
    bool wait_for_key(KeyEventType type, int virtual_key);
    bool wait_for_scan_code(KeyEventType type, int scan_code);
    bool received_key(int virtual_key);
    std::vector<KeyMessage> received();
    void clear();

    // Called by the window procedure on the window thread.
    void record(const KeyMessage& key);

  private:
    bool wait_for(const std::function<bool(const KeyMessage&)>& match);
    void run_on_window_thread(std::function<void()> task);

    std::thread thread_;
    DWORD thread_id_ = 0;
    HWND focus_ = nullptr;
    std::vector<HWND> windows_;
    std::mutex mutex_;
    std::vector<KeyMessage> received_;
};

}  // namespace test_support
