#include "platform/x11/virtual_keys.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <array>
#include <string>

#include "platform/platform_error.h"

namespace platform::x11 {
namespace {

struct VirtualKeySym {
    int virtual_key;
    KeySym keysym;
};

// Windows virtual keys (US layout) and the keysyms of the same keys. Letters
// and digits are computed; everything else is listed.
constexpr std::array VIRTUAL_KEYSYMS = {
    VirtualKeySym{0x08, XK_BackSpace},  VirtualKeySym{0x09, XK_Tab},
    VirtualKeySym{0x0C, XK_KP_Begin},   VirtualKeySym{0x0D, XK_Return},
    VirtualKeySym{0x10, XK_Shift_L},    VirtualKeySym{0x11, XK_Control_L},
    VirtualKeySym{0x12, XK_Alt_L},      VirtualKeySym{0x13, XK_Pause},
    VirtualKeySym{0x14, XK_Caps_Lock},  VirtualKeySym{0x1B, XK_Escape},
    VirtualKeySym{0x20, XK_space},      VirtualKeySym{0x21, XK_Prior},
    VirtualKeySym{0x22, XK_Next},       VirtualKeySym{0x23, XK_End},
    VirtualKeySym{0x24, XK_Home},       VirtualKeySym{0x25, XK_Left},
    VirtualKeySym{0x26, XK_Up},         VirtualKeySym{0x27, XK_Right},
    VirtualKeySym{0x28, XK_Down},       VirtualKeySym{0x2D, XK_Insert},
    VirtualKeySym{0x2E, XK_Delete},     VirtualKeySym{0x60, XK_KP_0},
    VirtualKeySym{0x61, XK_KP_1},       VirtualKeySym{0x62, XK_KP_2},
    VirtualKeySym{0x63, XK_KP_3},       VirtualKeySym{0x64, XK_KP_4},
    VirtualKeySym{0x65, XK_KP_5},       VirtualKeySym{0x66, XK_KP_6},
    VirtualKeySym{0x67, XK_KP_7},       VirtualKeySym{0x68, XK_KP_8},
    VirtualKeySym{0x69, XK_KP_9},       VirtualKeySym{0x6A, XK_KP_Multiply},
    VirtualKeySym{0x6B, XK_KP_Add},     VirtualKeySym{0x6D, XK_KP_Subtract},
    VirtualKeySym{0x6E, XK_KP_Decimal}, VirtualKeySym{0x6F, XK_KP_Divide},
    VirtualKeySym{0x70, XK_F1},         VirtualKeySym{0x71, XK_F2},
    VirtualKeySym{0x72, XK_F3},         VirtualKeySym{0x73, XK_F4},
    VirtualKeySym{0x74, XK_F5},         VirtualKeySym{0x75, XK_F6},
    VirtualKeySym{0x76, XK_F7},         VirtualKeySym{0x77, XK_F8},
    VirtualKeySym{0x78, XK_F9},         VirtualKeySym{0x79, XK_F10},
    VirtualKeySym{0x7A, XK_F11},        VirtualKeySym{0x7B, XK_F12},
    VirtualKeySym{0x90, XK_Num_Lock},   VirtualKeySym{0x91, XK_Scroll_Lock},
    VirtualKeySym{0xA0, XK_Shift_L},    VirtualKeySym{0xA1, XK_Shift_R},
    VirtualKeySym{0xA2, XK_Control_L},  VirtualKeySym{0xA3, XK_Control_R},
    VirtualKeySym{0xA4, XK_Alt_L},      VirtualKeySym{0xA5, XK_Alt_R},
    VirtualKeySym{0xBA, XK_semicolon},  VirtualKeySym{0xBB, XK_equal},
    VirtualKeySym{0xBC, XK_comma},      VirtualKeySym{0xBD, XK_minus},
    VirtualKeySym{0xBE, XK_period},     VirtualKeySym{0xBF, XK_slash},
    VirtualKeySym{0xC0, XK_grave},      VirtualKeySym{0xDB, XK_bracketleft},
    VirtualKeySym{0xDC, XK_backslash},  VirtualKeySym{0xDD, XK_bracketright},
    VirtualKeySym{0xDE, XK_apostrophe},
};

constexpr int VK_FIRST_DIGIT = 0x30;
constexpr int VK_LAST_DIGIT = 0x39;
constexpr int VK_FIRST_LETTER = 0x41;
constexpr int VK_LAST_LETTER = 0x5A;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_RETURN = 0x0D;
// Level 1 of a keypad key holds its NumLock-on keysym (KP_5 beside KP_Begin).
constexpr int KEYPAD_NUMLOCK_LEVEL = 1;

std::optional<int> virtual_key_for_keysym(KeySym keysym) {
    if (keysym >= XK_a && keysym <= XK_z) return VK_FIRST_LETTER + static_cast<int>(keysym - XK_a);
    if (keysym >= XK_0 && keysym <= XK_9) return VK_FIRST_DIGIT + static_cast<int>(keysym - XK_0);
    if (keysym == XK_KP_Enter) return VK_RETURN;
    if (keysym == XK_ISO_Level3_Shift) return 0xA5;  // AltGr: the right Alt key
    for (const auto& entry : VIRTUAL_KEYSYMS) {
        if (entry.keysym == keysym) return entry.virtual_key;
    }
    return std::nullopt;
}

bool is_keypad_character(KeySym keysym) {
    return (keysym >= XK_KP_0 && keysym <= XK_KP_9) || keysym == XK_KP_Multiply ||
           keysym == XK_KP_Add || keysym == XK_KP_Subtract || keysym == XK_KP_Decimal ||
           keysym == XK_KP_Divide || keysym == XK_KP_Enter;
}

}  // namespace

std::optional<KeySym> keysym_for_virtual_key(int virtual_key, KeyExtent extent) {
    if (virtual_key >= VK_FIRST_LETTER && virtual_key <= VK_LAST_LETTER) {
        return XK_a + static_cast<KeySym>(virtual_key - VK_FIRST_LETTER);
    }
    if (virtual_key >= VK_FIRST_DIGIT && virtual_key <= VK_LAST_DIGIT) {
        return XK_0 + static_cast<KeySym>(virtual_key - VK_FIRST_DIGIT);
    }
    if (extent == KeyExtent::Extended) {
        if (virtual_key == VK_RETURN) return XK_KP_Enter;
        if (virtual_key == VK_CONTROL) return XK_Control_R;
        if (virtual_key == VK_MENU) return XK_Alt_R;
    }
    for (const auto& entry : VIRTUAL_KEYSYMS) {
        if (entry.virtual_key == virtual_key) return entry.keysym;
    }
    return std::nullopt;
}

std::vector<KeySym> keysyms_for_state(int virtual_key) {
    switch (virtual_key) {
        case VK_SHIFT:
            return {XK_Shift_L, XK_Shift_R};
        case VK_CONTROL:
            return {XK_Control_L, XK_Control_R};
        case VK_MENU:
            return {XK_Alt_L, XK_Alt_R};
        case VK_RETURN:
            return {XK_Return, XK_KP_Enter};
        default:
            break;
    }
    if (auto keysym = keysym_for_virtual_key(virtual_key, KeyExtent::Normal)) return {*keysym};
    return {};
}

KeyCode keycode_for_virtual_key(Display* display, int virtual_key, KeyExtent extent) {
    const auto keysym = keysym_for_virtual_key(virtual_key, extent);
    const KeyCode keycode = keysym ? XKeysymToKeycode(display, *keysym) : 0;
    if (keycode == 0) {
        throw PlatformError("no key for virtual-key code " + std::to_string(virtual_key));
    }
    return keycode;
}

std::optional<std::string_view> keycode_event_name(Display* display, KeyCode keycode) {
    const KeySym numlock_sym = XkbKeycodeToKeysym(display, keycode, 0, KEYPAD_NUMLOCK_LEVEL);
    const KeySym base_sym = XkbKeycodeToKeysym(display, keycode, 0, 0);
    const KeySym keysym = is_keypad_character(numlock_sym) ? numlock_sym : base_sym;
    const auto virtual_key = virtual_key_for_keysym(keysym);
    if (!virtual_key) return std::nullopt;
    if (keysym == XK_KP_Enter) return "enter";
    return key_event_name(*virtual_key, 0, KeyExtent::Normal);
}

}  // namespace platform::x11
