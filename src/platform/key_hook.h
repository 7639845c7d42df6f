#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/platform_error.h"

namespace platform {

enum class KeyDirection { Down, Up };
enum class HookDecision { Pass, Swallow };

// The decision for one key event, given the event's key name. Names are lower
// case: letters "a".."z", main-row digits "0".."9", "space", "shift", "ctrl",
// "alt", "enter", "tab", "up", "down", "left", "right", "esc", "f1".."f12",
// "backspace", "caps lock", "insert", "delete", "home", "end", "page up",
// "page down", "scroll lock", "pause", "num lock", the punctuation characters of
// the main keyboard, and for numpad keys the bare characters "0".."9", "*", "+",
// "-", ".", "/" and "enter" (whatever the NumLock state). Both Shift keys report
// "shift", both Ctrl keys "ctrl", both Alt keys "alt".
//
// The decision must depend on the name alone and be quick: every key event of
// the whole system waits for it. On X11 the callback is asked once per key name
// when the hook is added (swallowing is realised as key grabs); on Windows it
// runs on the facility's hook thread for each event. It must not throw, must
// not call back into the facility, and must not keep or log the names it sees.
using HookCallback = std::function<HookDecision(std::string_view key_name)>;

using HookId = std::uint64_t;

// The key hook facility: sends key events by name or scan code, and holds
// global hooks that see every key event before applications do and may swallow
// it. All members may be called from any thread.
class KeyHook {
  public:
    virtual ~KeyHook() = default;

    // A key-down or key-up for the key called `name`: every injection name of
    // the key catalogue ("w", "5", "shift_l", "page up", "f12", "`", "\\", "'", ...).
    // Throws PlatformError for a name it does not know.
    virtual void send_key(std::string_view name, KeyDirection direction) = 0;

    // A key-down or key-up for a set-1 make code without the E0 prefix, sent
    // without the extended flag (the numpad digits and operators). Throws
    // PlatformError for a code it cannot send.
    virtual void send_scan_code(int scan_code, KeyDirection direction) = 0;

    // Installs a global hook; it is in effect when the call returns. A key
    // event is swallowed when any installed hook swallows it. Throws
    // PlatformError when the hook cannot be installed (on X11 also when another
    // client already grabs a key that the callback would swallow).
    virtual HookId add_hook(HookCallback callback) = 0;

    // A global hotkey: calls `on_press` for each press of the key called
    // `key_name` (a hook name as above, e.g. "f8"), whichever window has the
    // focus. That key's events are swallowed; no other key is touched, and
    // nothing is kept of the keys seen. `on_press` runs on the facility's own
    // thread: it must be quick (post the work elsewhere), must not throw and
    // must not call back into the facility. A held key reports one press on
    // Windows; on X11 the server's auto-repeat may report more. Removed with
    // remove_hook / remove_all_hooks. Throws PlatformError when the key cannot
    // be taken (on X11 when another client grabs it).
    virtual HookId add_hotkey(std::string_view key_name, std::function<void()> on_press) = 0;

    // Keeps the system's hook in place without deciding anything, so that a
    // hook added later is in effect at once, with no new installation
    // (a run holds one for its whole length). Unlike a hook from add_hook it
    // swallows nothing, so the facility does not watch it by injecting probe
    // events: a dropped system hook is looked for only while a hook that may
    // swallow is in place. Removed with remove_hook / remove_all_hooks.
    virtual HookId keep_hook_installed() = 0;

    // Removes one hook; unknown ids are ignored. Throws PlatformError when the
    // system refuses the removal.
    virtual void remove_hook(HookId id) = 0;

    // Removes every hook installed through this object.
    virtual void remove_all_hooks() = 0;

    // Whether events sent through this facility (and the input facility) pass
    // every hook of ours whatever it decides. Windows: yes (they carry
    // INJECTED_EVENT_MARKER), so a key's block may be in place before its
    // key-up is sent. X11: no (a grab in place before the key-up leaves the
    // key stuck down in the focused window).
    //
    // This and the calls below have no default answer: a wrapper of the
    // facility that forgot to pass one on would quietly change how the program
    // blocks keys, so every implementation states each of them.
    virtual bool own_events_pass_hooks() const = 0;

    // Called, on a thread of the facility, when a hook that the system had
    // removed without notice has been installed again (Windows drops a
    // low-level hook whose callback was ever too slow). Quick, must not throw.
    // An empty function stops the calls. Systems that never drop hooks never
    // call it.
    virtual void set_reinstall_listener(std::function<void()> listener) = 0;
};

// The system's key hook facility. Throws PlatformError when it cannot be opened.
std::unique_ptr<KeyHook> open_key_hook();

}  // namespace platform
