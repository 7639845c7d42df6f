#include "platform/key_hook.h"

#include <poll.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/key_names.h"
#include "platform/platform_error.h"
#include "platform/x11/virtual_keys.h"
#include "platform/x11/x_display.h"
#include "platform/x11/xtest_keys.h"

namespace platform {
namespace {

// X11 can watch key events (XRecord) but not withhold them from the focused
// client, so a swallowing hook is realised as passive grabs on the root window
// of every keycode whose name the callback swallows, with any modifiers. The
// grabbed events come to this client and are discarded unread. Each keycode is
// grabbed once however many hooks want it and released with the last of them.
//
// A press of a grabbed key turns its passive grab into an active grab of the
// whole keyboard until the key is released: a player holding a swallowed key
// would then lose every other key, the back key too. A watcher thread ends
// each such active grab as soon as its press arrives; the press itself stays
// swallowed, and the key's later release reaches the focused window (a release
// of a key that window already saw released).
class X11KeyHook final : public KeyHook {
  public:
    X11KeyHook() : root_(DefaultRootWindow(display_.get())) {
        x11::require_xtest(display_.get());
        watcher_ = std::thread([this] { watch_grabbed_presses(); });
    }

    ~X11KeyHook() override {
        stop_watching_ = true;
        watcher_.join();
        try {
            remove_all_hooks();
        } catch (...) {
            // The connection closes below, which releases every grab anyway.
        }
    }

    X11KeyHook(const X11KeyHook&) = delete;
    X11KeyHook& operator=(const X11KeyHook&) = delete;
    X11KeyHook(X11KeyHook&&) = delete;
    X11KeyHook& operator=(X11KeyHook&&) = delete;

    void send_key(std::string_view name, KeyDirection direction) override {
        const auto key = find_named_key(name);
        if (!key) throw PlatformError("unknown key name '" + std::string(name) + "'");
        std::lock_guard lock(mutex_);
        x11::send_fake_key(
            display_.get(),
            x11::keycode_for_virtual_key(display_.get(), key->virtual_key, key->extent), direction);
        end_active_grabs_locked();
    }

    void send_scan_code(int scan_code, KeyDirection direction) override {
        const auto virtual_key = virtual_key_for_scan_code(scan_code, KeyExtent::Normal);
        if (!virtual_key) throw PlatformError("unknown scan code " + std::to_string(scan_code));
        std::lock_guard lock(mutex_);
        x11::send_fake_key(
            display_.get(),
            x11::keycode_for_virtual_key(display_.get(), *virtual_key, KeyExtent::Normal),
            direction);
        end_active_grabs_locked();
    }

    HookId add_hook(HookCallback callback) override {
        std::lock_guard lock(mutex_);
        discard_grabbed_events();
        const auto keycodes = keycodes_swallowed_by(callback);
        grab(keycodes);
        const HookId id = next_id_++;
        hooks_.emplace(id, keycodes);
        return id;
    }

    // The hotkey is a swallowing hook of its own keycodes whose presses, read
    // by the watcher, are reported.
    HookId add_hotkey(std::string_view key_name, std::function<void()> on_press) override {
        std::lock_guard lock(mutex_);
        discard_grabbed_events();
        const std::string wanted(key_name);
        const auto keycodes = keycodes_swallowed_by([&wanted](std::string_view name) {
            return name == wanted ? HookDecision::Swallow : HookDecision::Pass;
        });
        if (keycodes.empty()) throw PlatformError("no key called '" + wanted + "'");
        grab(keycodes);
        const HookId id = next_id_++;
        hooks_.emplace(id, keycodes);
        hotkeys_.emplace(id, Hotkey{keycodes, std::move(on_press)});
        return id;
    }

    // Grabs are per key: keeping nothing in place costs nothing.
    HookId keep_hook_installed() override {
        std::lock_guard lock(mutex_);
        const HookId id = next_id_++;
        hooks_.emplace(id, std::set<KeyCode>{});
        return id;
    }

    void remove_hook(HookId id) override {
        std::lock_guard lock(mutex_);
        const auto it = hooks_.find(id);
        if (it == hooks_.end()) return;
        const auto keycodes = std::move(it->second);
        hooks_.erase(it);
        hotkeys_.erase(id);
        release(keycodes);
        discard_grabbed_events();
    }

    void remove_all_hooks() override {
        std::lock_guard lock(mutex_);
        for (const auto& [id, keycodes] : hooks_) release(keycodes);
        hooks_.clear();
        hotkeys_.clear();
        discard_grabbed_events();
    }

    // A grab in place before the key-up would swallow it and leave the key
    // stuck down in the focused window.
    bool own_events_pass_hooks() const override { return false; }

    // The server never drops a grab behind our back.
    void set_reinstall_listener(std::function<void()> /*listener*/) override {}

  private:
    struct Hotkey {
        std::set<KeyCode> keycodes;
        std::function<void()> on_press;
    };

    // Adds one share of the grab of each keycode. Called with mutex_ held.
    void grab(const std::set<KeyCode>& keycodes) {
        std::vector<KeyCode> newly_grabbed;
        for (const KeyCode keycode : keycodes) {
            if (grab_counts_[keycode]++ == 0) newly_grabbed.push_back(keycode);
        }
        if (newly_grabbed.empty()) return;
        int error = Success;
        {
            x11::ErrorTrap trap(display_.get());
            for (const KeyCode keycode : newly_grabbed) {
                XGrabKey(display_.get(), keycode, AnyModifier, root_, False, GrabModeAsync,
                         GrabModeAsync);
            }
            error = trap.sync_and_check();
        }
        if (error != Success) {
            release(keycodes);
            throw PlatformError(error == BadAccess
                                    ? "another client already grabs a key of this hook"
                                    : "the X server refused a key grab");
        }
    }

    std::set<KeyCode> keycodes_swallowed_by(const HookCallback& callback) {
        int min_keycode = 0;
        int max_keycode = 0;
        XDisplayKeycodes(display_.get(), &min_keycode, &max_keycode);
        std::set<KeyCode> keycodes;
        for (int code = min_keycode; code <= max_keycode; ++code) {
            const auto keycode = static_cast<KeyCode>(code);
            const auto name = x11::keycode_event_name(display_.get(), keycode);
            if (name && callback(*name) == HookDecision::Swallow) keycodes.insert(keycode);
        }
        return keycodes;
    }

    // Drops this hook's share of the grabs; ungrabs keycodes no hook needs.
    void release(const std::set<KeyCode>& keycodes) {
        x11::ErrorTrap trap(display_.get());
        for (const KeyCode keycode : keycodes) {
            auto it = grab_counts_.find(keycode);
            if (it == grab_counts_.end()) continue;
            if (--it->second == 0) {
                XUngrabKey(display_.get(), keycode, AnyModifier, root_);
                grab_counts_.erase(it);
            }
        }
        trap.sync_and_check();
    }

    void discard_grabbed_events() {
        XSync(display_.get(), False);
        end_active_grabs_locked();
    }

    // Reads the swallowed events that have come to this connection; a press
    // means a grab went active, which is ended at once. Called with mutex_ held.
    void end_active_grabs_locked() {
        Display* display = display_.get();
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == KeyPress) {
                XUngrabKeyboard(display, event.xkey.time);
                XFlush(display);
                const auto keycode = static_cast<KeyCode>(event.xkey.keycode);
                for (const auto& [id, hotkey] : hotkeys_) {
                    if (hotkey.keycodes.count(keycode) != 0) hotkey.on_press();
                }
            }
        }
    }

    void watch_grabbed_presses() {
        constexpr int WATCH_POLL_MS = 50;
        pollfd connection{ConnectionNumber(display_.get()), POLLIN, 0};
        while (!stop_watching_) {
            ::poll(&connection, 1, WATCH_POLL_MS);
            std::lock_guard lock(mutex_);
            end_active_grabs_locked();
        }
    }

    std::mutex mutex_;
    x11::DisplayPtr display_ = x11::open_display();
    Window root_;
    std::map<HookId, std::set<KeyCode>> hooks_;
    std::map<HookId, Hotkey> hotkeys_;
    std::map<KeyCode, int> grab_counts_;
    HookId next_id_ = 1;
    std::atomic<bool> stop_watching_{false};
    std::thread watcher_;  // last: started when everything else exists
};

}  // namespace

std::unique_ptr<KeyHook> open_key_hook() {
    return std::make_unique<X11KeyHook>();
}

}  // namespace platform
