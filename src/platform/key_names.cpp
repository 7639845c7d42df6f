/*
 * Answers every lookup between key names, Windows virtual-key codes and set-1 scan codes from two
 * constant tables, one of sendable names and one of numpad keys. A hook event is named by its
 * virtual key where it has one and by its scan code otherwise, and both paths end in names that
 * drop the left or right side of a modifier. The sending lookups keep the side. Nothing here
 * changes after compilation, so calls need no order or locking, and returned names point at string
 * literals that stay valid for the whole run.
 */
#include "platform/key_names.h"

#include <array>

namespace platform {
namespace {

// The extent is part of a key's identity: scan code 0x1D is left Ctrl with N and right Ctrl with
// E.
constexpr KeyExtent N = KeyExtent::Normal;
constexpr KeyExtent E = KeyExtent::Extended;

// Every name that can be sent, with the US-layout virtual-key code and the
// set-1 scan code of the key it names.
constexpr std::array NAMED_KEYS = {
    NamedKey{"a", 0x41, 0x1E, N},           NamedKey{"b", 0x42, 0x30, N},
    NamedKey{"c", 0x43, 0x2E, N},           NamedKey{"d", 0x44, 0x20, N},
    NamedKey{"e", 0x45, 0x12, N},           NamedKey{"f", 0x46, 0x21, N},
    NamedKey{"g", 0x47, 0x22, N},           NamedKey{"h", 0x48, 0x23, N},
    NamedKey{"i", 0x49, 0x17, N},           NamedKey{"j", 0x4A, 0x24, N},
    NamedKey{"k", 0x4B, 0x25, N},           NamedKey{"l", 0x4C, 0x26, N},
    NamedKey{"m", 0x4D, 0x32, N},           NamedKey{"n", 0x4E, 0x31, N},
    NamedKey{"o", 0x4F, 0x18, N},           NamedKey{"p", 0x50, 0x19, N},
    NamedKey{"q", 0x51, 0x10, N},           NamedKey{"r", 0x52, 0x13, N},
    NamedKey{"s", 0x53, 0x1F, N},           NamedKey{"t", 0x54, 0x14, N},
    NamedKey{"u", 0x55, 0x16, N},           NamedKey{"v", 0x56, 0x2F, N},
    NamedKey{"w", 0x57, 0x11, N},           NamedKey{"x", 0x58, 0x2D, N},
    NamedKey{"y", 0x59, 0x15, N},           NamedKey{"z", 0x5A, 0x2C, N},
    NamedKey{"0", 0x30, 0x0B, N},           NamedKey{"1", 0x31, 0x02, N},
    NamedKey{"2", 0x32, 0x03, N},           NamedKey{"3", 0x33, 0x04, N},
    NamedKey{"4", 0x34, 0x05, N},           NamedKey{"5", 0x35, 0x06, N},
    NamedKey{"6", 0x36, 0x07, N},           NamedKey{"7", 0x37, 0x08, N},
    NamedKey{"8", 0x38, 0x09, N},           NamedKey{"9", 0x39, 0x0A, N},
    NamedKey{"esc", 0x1B, 0x01, N},         NamedKey{"tab", 0x09, 0x0F, N},
    NamedKey{"caps lock", 0x14, 0x3A, N},   NamedKey{"shift", 0x10, 0x2A, N},
    NamedKey{"shift_l", 0xA0, 0x2A, N},     NamedKey{"shift_r", 0xA1, 0x36, N},
    NamedKey{"ctrl", 0x11, 0x1D, N},        NamedKey{"ctrl_l", 0xA2, 0x1D, N},
    NamedKey{"ctrl_r", 0xA3, 0x1D, E},      NamedKey{"alt", 0x12, 0x38, N},
    NamedKey{"alt_l", 0xA4, 0x38, N},       NamedKey{"alt_r", 0xA5, 0x38, E},
    NamedKey{"enter", 0x0D, 0x1C, N},       NamedKey{"space", 0x20, 0x39, N},
    NamedKey{"backspace", 0x08, 0x0E, N},   NamedKey{"`", 0xC0, 0x29, N},
    NamedKey{"-", 0xBD, 0x0C, N},           NamedKey{"=", 0xBB, 0x0D, N},
    NamedKey{"[", 0xDB, 0x1A, N},           NamedKey{"]", 0xDD, 0x1B, N},
    NamedKey{"\\", 0xDC, 0x2B, N},          NamedKey{";", 0xBA, 0x27, N},
    NamedKey{"'", 0xDE, 0x28, N},           NamedKey{",", 0xBC, 0x33, N},
    NamedKey{".", 0xBE, 0x34, N},           NamedKey{"/", 0xBF, 0x35, N},
    NamedKey{"f1", 0x70, 0x3B, N},          NamedKey{"f2", 0x71, 0x3C, N},
    NamedKey{"f3", 0x72, 0x3D, N},          NamedKey{"f4", 0x73, 0x3E, N},
    NamedKey{"f5", 0x74, 0x3F, N},          NamedKey{"f6", 0x75, 0x40, N},
    NamedKey{"f7", 0x76, 0x41, N},          NamedKey{"f8", 0x77, 0x42, N},
    NamedKey{"f9", 0x78, 0x43, N},          NamedKey{"f10", 0x79, 0x44, N},
    NamedKey{"f11", 0x7A, 0x57, N},         NamedKey{"f12", 0x7B, 0x58, N},
    NamedKey{"insert", 0x2D, 0x52, E},      NamedKey{"delete", 0x2E, 0x53, E},
    NamedKey{"home", 0x24, 0x47, E},        NamedKey{"end", 0x23, 0x4F, E},
    NamedKey{"page up", 0x21, 0x49, E},     NamedKey{"page down", 0x22, 0x51, E},
    NamedKey{"up", 0x26, 0x48, E},          NamedKey{"down", 0x28, 0x50, E},
    NamedKey{"left", 0x25, 0x4B, E},        NamedKey{"right", 0x27, 0x4D, E},
    NamedKey{"scroll lock", 0x91, 0x46, N}, NamedKey{"pause", 0x13, 0x45, N},
    NamedKey{"num lock", 0x90, 0x45, E},
};

// Has no extent because scan lookups reach these rows only for events without the extended flag;
// numpad divide, which carries it, is handled apart.
struct NumpadKey {
    std::string_view name;
    std::uint16_t virtual_key;  // with NumLock on
    std::uint16_t scan_code;
};

// Numpad keys report their bare characters; with NumLock off Windows gives the
// digit keys navigation virtual keys, so they are recognised by scan code too.
constexpr std::array NUMPAD_KEYS = {
    NumpadKey{"0", 0x60, 0x52}, NumpadKey{"1", 0x61, 0x4F}, NumpadKey{"2", 0x62, 0x50},
    NumpadKey{"3", 0x63, 0x51}, NumpadKey{"4", 0x64, 0x4B}, NumpadKey{"5", 0x65, 0x4C},
    NumpadKey{"6", 0x66, 0x4D}, NumpadKey{"7", 0x67, 0x47}, NumpadKey{"8", 0x68, 0x48},
    NumpadKey{"9", 0x69, 0x49}, NumpadKey{"*", 0x6A, 0x37}, NumpadKey{"+", 0x6B, 0x4E},
    NumpadKey{"-", 0x6D, 0x4A}, NumpadKey{".", 0x6E, 0x53}, NumpadKey{"/", 0x6F, 0x35},
};

constexpr int VK_CLEAR_CODE = 0x0C;  // numpad 5 with NumLock off
constexpr int VK_RETURN_CODE = 0x0D;
constexpr int VK_DIVIDE_CODE = 0x6F;
constexpr int NUMPAD_DIVIDE_SCAN = 0x35;  // sent with the extended flag by a real keyboard

// The dedicated arrow and navigation keys share these codes, so a true answer means numpad only
// once the caller has ruled out the extended flag.
bool is_numpad_navigation_key(int virtual_key) {
    // VK_PRIOR..VK_DOWN, VK_INSERT, VK_DELETE, VK_CLEAR: what the numpad digit
    // and decimal keys send with NumLock off, without the extended flag.
    return (virtual_key >= 0x21 && virtual_key <= 0x28) || virtual_key == 0x2D ||
           virtual_key == 0x2E || virtual_key == VK_CLEAR_CODE;
}

std::optional<std::string_view> numpad_name_by_scan(int scan_code) {
    for (const auto& key : NUMPAD_KEYS) {
        // Scan code 0x35 without the extended flag is the main "/" key, so the divide row must not
        // match here.
        if (key.scan_code == scan_code && key.virtual_key != VK_DIVIDE_CODE) return key.name;
    }
    return std::nullopt;
}

std::optional<std::string_view> name_by_virtual_key(int virtual_key) {
    // The table would answer "shift_l" for 0xA0, a name hooks must not see. The generic codes
    // 0x10, 0x11 and 0x12 need no case, as their rows already hold the plain names.
    switch (virtual_key) {
        case 0xA0:
        case 0xA1:
            return "shift";
        case 0xA2:
        case 0xA3:
            return "ctrl";
        case 0xA4:
        case 0xA5:
            return "alt";
        default:
            break;
    }
    // The two tables share no virtual key, though they share names: 0x65 and 0x35 both give "5".
    for (const auto& key : NUMPAD_KEYS) {
        if (key.virtual_key == virtual_key) return key.name;
    }
    for (const auto& key : NAMED_KEYS) {
        if (key.virtual_key == virtual_key) return key.name;
    }
    return std::nullopt;
}

std::optional<std::string_view> name_by_scan_code(int scan_code, KeyExtent extent) {
    // Neither table would find this pair: the "/" row among the named keys is Normal, and the
    // numpad rows are skipped for extended codes.
    if (scan_code == NUMPAD_DIVIDE_SCAN && extent == KeyExtent::Extended) return "/";
    if (scan_code == 0x1C) return "enter";  // main and numpad Enter alike
    for (const auto& key : NAMED_KEYS) {
        if (key.scan_code == scan_code && key.extent == extent) {
            // Going through the virtual key folds the sides together: 0x36 Normal finds "shift_r",
            // whose code 0xA1 then gives "shift".
            return name_by_virtual_key(key.virtual_key);
        }
    }
    // Without the flag, 0x4B misses the extended "left" row above and becomes numpad "4"; with the
    // flag it has already returned "left".
    if (extent == KeyExtent::Normal) return numpad_name_by_scan(scan_code);
    return std::nullopt;
}

}  // namespace

// Numpad rows are not searched, so "5" means the main-row key and "*" or "+" finds nothing; those
// numpad keys are reached by scan code.
std::optional<NamedKey> find_named_key(std::string_view name) {
    for (const auto& key : NAMED_KEYS) {
        if (key.name == name) return key;
    }
    return std::nullopt;
}

std::optional<int> virtual_key_for_scan_code(int scan_code, KeyExtent extent) {
    if (scan_code == NUMPAD_DIVIDE_SCAN && extent == KeyExtent::Extended) return VK_DIVIDE_CODE;
    if (scan_code == 0x1C) return VK_RETURN_CODE;
    // The first match wins, so table order matters: 0x2A gives the generic 0x10 because "shift"
    // stands before "shift_l", while 0x36 gives the right-hand 0xA1.
    for (const auto& key : NAMED_KEYS) {
        if (key.scan_code == scan_code && key.extent == extent) return key.virtual_key;
    }
    // An extended code without a row must stop here, or 0x4E with the flag would pass for numpad
    // "+".
    if (extent == KeyExtent::Extended) return std::nullopt;
    for (const auto& key : NUMPAD_KEYS) {
        if (key.scan_code == scan_code && key.virtual_key != VK_DIVIDE_CODE) return key.virtual_key;
    }
    return std::nullopt;
}

std::optional<std::string_view> key_event_name(int virtual_key, int scan_code, KeyExtent extent) {
    if (virtual_key == 0) return name_by_scan_code(scan_code, extent);
    // Must come before the plain virtual-key lookup: 0x25 with scan code 0x4B is numpad "4"
    // without the flag, and the left arrow with it.
    if (extent == KeyExtent::Normal && is_numpad_navigation_key(virtual_key)) {
        // When the scan code is no numpad key's, for example 0, the virtual key decides after all,
        // and 0x25 gives "left".
        if (auto numpad = numpad_name_by_scan(scan_code)) return numpad;
    }
    if (virtual_key == VK_RETURN_CODE) return "enter";
    return name_by_virtual_key(virtual_key);
}

}  // namespace platform
