/*
 * Injects key events and reads key state through one X connection. Both ways of sending end in
 * inject, which turns a virtual key or scan code into a keycode and sends it; both state queries
 * start from is_down, and get_key_state adds the lock state from is_toggled. A single mutex guards
 * the connection, and the private helpers take it themselves, so their callers must not already
 * hold it.
 */
#include "platform/input.h"

#include <X11/XKBlib.h>

#include <array>
#include <mutex>

#include "platform/platform_error.h"
#include "platform/x11/virtual_keys.h"
#include "platform/x11/x_display.h"
#include "platform/x11/xtest_keys.h"

namespace platform {
namespace {

constexpr int KEYMAP_BYTES = 32;
constexpr int BITS_PER_BYTE = 8;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_SCROLL = 0x91;

// Maps the three lock keys to XKB indicator names; nullptr means the key has no toggle state.
const char* indicator_name(int virtual_key) {
    switch (virtual_key) {
        case VIRTUAL_KEY_NUMLOCK:
            return "Num Lock";
        case VK_CAPITAL:
            return "Caps Lock";
        case VK_SCROLL:
            return "Scroll Lock";
        default:
            return nullptr;
    }
}

// Windows keyboard input emulated with XTest; key state from XQueryKeymap,
// toggle state from the keyboard's named indicators. Events go to whichever
// window has the keyboard focus, as Windows input goes to the foreground window.
class X11Input final : public Input {
  public:
    // display_ is opened by its member initializer, so it is ready here.
    X11Input() { x11::require_xtest(display_.get()); }

    // Returns how many records were injected. Records that are not keyboard input, or whose key
    // cannot be sent, are skipped and the rest still go out: three key records with an unknown key
    // in the middle return 2.
    unsigned send_input(unsigned count, const InputRecord* inputs, int record_size) override {
        if (record_size != static_cast<int>(sizeof(InputRecord)) || inputs == nullptr) return 0;
        unsigned sent = 0;
        for (unsigned i = 0; i < count; ++i) {
            if (inputs[i].type != INPUT_TYPE_KEYBOARD) continue;
            const auto& ki = inputs[i].ki;
            if (inject(ki.wVk, ki.wScan, ki.dwFlags)) ++sent;
        }
        return sent;
    }

    // With the scan-code flag cleared, inject goes by virtual_key and ignores scan_code.
    void keybd_event(std::uint8_t virtual_key, std::uint8_t scan_code, std::uint32_t flags,
                     std::uintptr_t /*extra_info*/) override {
        // Like Windows, keybd_event reports nothing; an unknown key is dropped.
        inject(virtual_key, scan_code, flags & ~KEY_FLAG_SCANCODE);
    }

    std::int16_t get_async_key_state(int virtual_key) override {
        return static_cast<std::int16_t>(is_down(virtual_key) ? KEY_STATE_DOWN_BIT : 0);
    }

    std::int16_t get_key_state(int virtual_key) override {
        // The two helpers lock in turn, so the key may change between the reads.
        unsigned state = is_down(virtual_key) ? KEY_STATE_DOWN_BIT : 0;
        if (is_toggled(virtual_key)) state |= KEY_STATE_TOGGLED_BIT;
        return static_cast<std::int16_t>(state);
    }

  private:
    bool inject(int virtual_key, int scan_code, std::uint32_t flags) {
        const auto extent =
            (flags & KEY_FLAG_EXTENDED) != 0 ? KeyExtent::Extended : KeyExtent::Normal;
        std::optional<int> key = virtual_key;
        if ((flags & KEY_FLAG_SCANCODE) != 0) {
            // As on Windows, the scan code decides and wVk is ignored.
            key = virtual_key_for_scan_code(scan_code, extent);
        }
        // Covers both a scan code with no virtual key and a virtual key of 0.
        if (!key || *key == 0) return false;
        const auto direction =
            (flags & KEY_FLAG_KEYUP) != 0 ? KeyDirection::Up : KeyDirection::Down;
        std::lock_guard lock(mutex_);
        try {
            x11::send_fake_key(display_.get(),
                               x11::keycode_for_virtual_key(display_.get(), *key, extent),
                               direction);
        } catch (const PlatformError&) {
            return false;
        }
        return true;
    }

    bool is_down(int virtual_key) {
        std::lock_guard lock(mutex_);
        std::array<char, KEYMAP_BYTES> keys{};
        XQueryKeymap(display_.get(), keys.data());
        for (const KeySym keysym : x11::keysyms_for_state(virtual_key)) {
            const KeyCode keycode = XKeysymToKeycode(display_.get(), keysym);
            // 0 means no key on this layout produces the keysym.
            if (keycode == 0) continue;
            // XQueryKeymap gives one bit per keycode: keycode 38 is bit 6 of byte 4.
            if ((keys[keycode / BITS_PER_BYTE] >> (keycode % BITS_PER_BYTE)) & 1) return true;
        }
        return false;
    }

    bool is_toggled(int virtual_key) {
        const char* name = indicator_name(virtual_key);
        if (name == nullptr) return false;
        std::lock_guard lock(mutex_);
        const Atom atom = XInternAtom(display_.get(), name, False);
        Bool on = False;
        // Fails if the keyboard has no indicator of that name, which counts as off.
        if (!XkbGetNamedIndicator(display_.get(), atom, nullptr, &on, nullptr, nullptr)) {
            return false;
        }
        return on == True;
    }

    std::mutex mutex_;
    x11::DisplayPtr display_ = x11::open_display();
};

}  // namespace

std::unique_ptr<Input> open_input() {
    return std::make_unique<X11Input>();
}

}  // namespace platform
