#pragma once

#include <X11/Xlib.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace keys::testing {

enum class KeyEventType { Press, Release };

// Keys are told apart by keycode: a keypad key's keysym depends on NumLock.
struct RecordedKey {
    KeyEventType type;
    KeyCode keycode;
    Time server_time_ms;  // the server's timestamp of the event
};

// A second X client standing in for the game: it owns the focused window,
// records the key events that window receives, and plays the user's physical
// keyboard through XTest on its own connection. Key autorepeat is off while it
// lives, so that a held key yields exactly one press.
class X11KeyRecorder {
  public:
    X11KeyRecorder();
    ~X11KeyRecorder();
    X11KeyRecorder(const X11KeyRecorder&) = delete;
    X11KeyRecorder& operator=(const X11KeyRecorder&) = delete;
    X11KeyRecorder(X11KeyRecorder&&) = delete;
    X11KeyRecorder& operator=(X11KeyRecorder&&) = delete;

    void press(KeySym keysym);
    void release(KeySym keysym);

    KeyCode keycode(KeySym keysym) const;
    // Waits until an event of that type and key has arrived; false on timeout.
    bool wait_for(KeyEventType type, KeySym keysym);
    const std::vector<RecordedKey>& received() const { return received_; }
    void clear() { received_.clear(); }

    // Whether another client holds a passive grab of the key (any modifiers).
    bool key_grabbed_elsewhere(KeySym keysym);
    // Whether the server has the key down now (XQueryKeymap), whoever pressed it.
    bool key_down(KeySym keysym);
    // The received events without their times, and the given events, as text
    // for comparison.
    std::string received_without_times() const;
    std::string describe_events(
        std::initializer_list<std::pair<KeyEventType, KeySym>> events) const;

  private:
    void pump();
    void send(KeySym keysym, bool down);

    Display* display_;
    Window window_ = 0;
    bool auto_repeat_was_on_ = true;
    std::vector<RecordedKey> received_;
};

// "release 40; press 45; " for the events' types and keycodes.
std::string describe(const std::vector<RecordedKey>& keys);

}  // namespace keys::testing
