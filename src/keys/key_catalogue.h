#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keys {

// One catalogue key. Optional fields are present only in the areas that carry them.
struct KeyInfo {
    std::string name;              // the key hook facility's name, used to inject by name
    std::optional<int> scan_code;  // set-1 make code without E0 prefix (numpad, arrows)
    bool extended = false;         // sent with the extended-key flag (numpad Enter and /, arrows)
    std::optional<int> vk_code;    // Windows virtual-key code (arrows)
    std::string display;           // Chinese label for buttons and the slot row
};

struct CatalogueEntry {
    std::string key;  // lookup key within the area
    KeyInfo info;
};

struct KeyArea {
    std::string name;
    std::vector<CatalogueEntry> entries;  // in catalogue order
};

// Areas in catalogue order (the chooser's tab order), each with its entries in
// catalogue order. Built once during static initialisation; read-only afterwards,
// so any thread may read it. Do not use it from other static initialisers.
using KeyboardMappings = std::vector<KeyArea>;
extern const KeyboardMappings KEYBOARD_MAPPINGS;

// Virtual-key codes by probe name, used only to ask whether a key is held.
extern const std::map<std::string, int, std::less<>> VK_CODES;

inline constexpr std::string_view NUMPAD_AREA = "numpad";
inline constexpr std::string_view NUMPAD_PROBE_PREFIX = "keypad ";

// The catalogue entry of an area and lookup key, or nullptr when either is absent.
const KeyInfo* find_catalogue_key(std::string_view area, std::string_view key);

// A KeyIdentifier ("alpha.w", "numpad..") split at its first dot.
struct KeyIdentifierParts {
    std::string area;
    std::string key;
};
std::optional<KeyIdentifierParts> split_key_identifier(std::string_view identifier);
std::string make_key_identifier(std::string_view area, std::string_view key);

// "keypad " + key in the numpad area, the lower-cased key elsewhere.
std::string probe_name(std::string_view area, std::string_view key);

// The virtual-key code of a probe name, or nothing when VK_CODES has no entry.
std::optional<int> probe_vk_code(std::string_view probe);

}  // namespace keys
