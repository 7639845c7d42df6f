#pragma once

#include <X11/Xlib.h>

#include <ostream>
#include <string>
#include <vector>

namespace test_support {

enum class KeyEventType { Press, Release };

struct ReceivedKey {
    KeyEventType type;
    KeySym keysym;  // as the window's client would look it up, modifiers applied
    bool operator==(const ReceivedKey&) const = default;
};

// A second X client on the DISPLAY server: owns windows of its own and holds
// the keyboard focus with one of them, recording the key events it receives.
class TestClient {
  public:
    TestClient();
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;
    TestClient(TestClient&&) = delete;
    TestClient& operator=(TestClient&&) = delete;

    Display* display() const { return display_; }

    // Maps a focused input window and waits until it has the focus.
    void focus_window();
    // Maps a borderless window of one colour (0xRRGGBB) at root coordinates and
    // waits until its contents are on the screen.
    void paint(int root_x, int root_y, int width, int height, unsigned long rgb);

    // Reads the events that have arrived so far.
    void pump();
    // Waits until the given event has arrived; false after the timeout.
    bool wait_for(ReceivedKey key);
    const std::vector<ReceivedKey>& received() const { return received_; }
    void clear() { received_.clear(); }

  private:
    Window create_window(int x, int y, int width, int height, unsigned long pixel);
    void wait_for_event(Window window, int type);

    Display* display_;
    Window focus_ = 0;
    std::vector<Window> windows_;
    std::vector<ReceivedKey> received_;
};

std::string keysym_name(KeySym keysym);

inline void PrintTo(const ReceivedKey& key, std::ostream* out) {
    *out << (key.type == KeyEventType::Press ? "press " : "release ") << keysym_name(key.keysym);
}

}  // namespace test_support
