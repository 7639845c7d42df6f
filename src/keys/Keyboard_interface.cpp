/*
 * Turns catalogue keys into key-down and key-up events and remembers which keys it holds down. A
 * name is looked up in the catalogue, the KeyInfo found is reduced to a PressedKeyEntry, and the
 * fields of that entry alone decide how inject sends the event. Injection reports failure by
 * throwing; press_key and release_key turn that into a console line and false, and change the
 * record only after a successful injection. The mutex guards just the set of pressed entries, not
 * the injection or the waits. The NumLock check at the end works on its own, without a keyboard
 * object.
 */
#include "keys/Keyboard_interface.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <thread>

#include "keys/failure_text.h"
#include "keys/text_characters.h"

namespace keys {
namespace {

using platform::KeyDirection;

// Time between key-down and key-up of a tap, spent sleeping on the calling thread.
constexpr std::chrono::milliseconds KEY_TAP_HOLD_MS{50};
constexpr std::chrono::milliseconds TYPING_GAP_MS{50};
constexpr std::uint8_t NUMLOCK_SCAN_CODE = 69;
// Compared exactly, including case, with the entry's name. A match moves an extended key from the
// ExtendedScanCode path to the Arrow path.
constexpr std::array<std::string_view, 4> ARROW_NAMES = {"up", "down", "left", "right"};

constexpr std::string_view ALPHA_AREA = "alpha";
constexpr std::string_view NUMBER_AREA = "number";
constexpr std::string_view SPECIAL_AREA = "special";
constexpr std::string_view SPACE_KEY = "space";

// Not stored in the entry: path_of derives it again for each event, so a recorded key is released
// along the same path that pressed it.
enum class InjectionPath { Arrow, ExtendedScanCode, ScanCode, VirtualKey, ByName };

bool is_arrow_name(std::string_view name) {
    for (const auto arrow : ARROW_NAMES) {
        if (name == arrow) return true;
    }
    return false;
}

// The entry a press records, which also carries everything its release needs.
PressedKeyEntry entry_for(const KeyInfo& key) {
    // The scan code takes precedence, and the virtual-key code is kept beside it because the Arrow
    // path sends both. The extended mark counts only together with a scan code: a key with just a
    // virtual-key code and the mark gets extended = false and goes by VirtualKey.
    if (key.scan_code && key.extended) return {key.name, key.scan_code, key.vk_code, true};
    if (key.scan_code) return {key.name, key.scan_code, key.vk_code, false};
    if (key.vk_code) return {key.name, std::nullopt, key.vk_code, false};
    return {key.name, std::nullopt, std::nullopt, false};
}

InjectionPath path_of(const PressedKeyEntry& entry) {
    // Tests the fields in the same order as entry_for, from the most specific path to the name as
    // last resort. The virtual-key code is not examined for arrows, so an arrow without one still
    // gets the Arrow path and fails later in code16.
    if (entry.scan_code && entry.extended) {
        return is_arrow_name(entry.name) ? InjectionPath::Arrow : InjectionPath::ExtendedScanCode;
    }
    if (entry.scan_code) return InjectionPath::ScanCode;
    if (entry.vk_code) return InjectionPath::VirtualKey;
    return InjectionPath::ByName;
}

std::string display_name(const KeyInfo& key) {
    return key.display.empty() ? key.name : key.display;
}

std::string_view verb(KeyDirection direction) {
    return direction == KeyDirection::Down ? "按下" : "释放";
}

std::string progress_line(InjectionPath path, const PressedKeyEntry& entry, KeyDirection direction,
                          const std::string& display) {
    const std::string action(verb(direction));
    // The optionals are dereferenced without a check, so path must be the result of path_of for
    // this same entry, which guarantees the code that each case reads.
    switch (path) {
        case InjectionPath::Arrow:
            return "使用扩展扫描码 " + std::to_string(*entry.scan_code) + " " + action + "方向键 " +
                   display;
        case InjectionPath::ExtendedScanCode:
            return "使用扩展扫描码 " + std::to_string(*entry.scan_code) + " " + action + " " +
                   display;
        case InjectionPath::ScanCode:
            return "使用扫描码 " + std::to_string(*entry.scan_code) + " " + action + " " + display;
        case InjectionPath::VirtualKey:
            return "使用虚拟键码 " + std::to_string(*entry.vk_code) + " " + action + " " + display;
        // Leaves the switch for the return below it, which gives the function a result on every
        // way through.
        case InjectionPath::ByName:
            break;
    }
    return "使用键名 " + entry.name + " " + action + " " + display;
}

// Key-down has no flag of its own; it is the absence of the key-up bit, so the flags pass through
// unchanged.
std::uint32_t with_direction(std::uint32_t flags, KeyDirection direction) {
    return direction == KeyDirection::Up ? flags | platform::KEY_FLAG_KEYUP : flags;
}

// Makes a missing code an exception whose text names it, which ends up in the caller's failure
// line. The cast keeps the low 16 bits, the width of the fields in the INPUT record.
std::uint16_t code16(const std::optional<int>& code, const char* what) {
    if (!code) throw std::runtime_error(std::string("no ") + what);
    return static_cast<std::uint16_t>(*code);
}

// One keyboard INPUT record through SendInput. False when the system rejected
// it (on Windows, for example, when the foreground application runs elevated).
bool send_record(platform::Input& input, std::uint16_t vk_code, std::uint16_t scan_code,
                 std::uint32_t flags) {
    platform::InputRecord record;
    record.type = platform::INPUT_TYPE_KEYBOARD;
    record.ki.wVk = vk_code;
    record.ki.wScan = scan_code;
    record.ki.dwFlags = flags;
    record.ki.time = 0;
    record.ki.dwExtraInfo = platform::INJECTED_EVENT_MARKER;
    // SendInput returns how many records it inserted, so with one record sent, 1 is the only
    // success. It also needs the exact structure size to accept the call.
    return input.send_input(1, &record, static_cast<int>(sizeof(record))) == 1;
}

// Converts the false of send_record into the exception that inject promises, so that callers skip
// their record or forget step.
[[noreturn]] void throw_rejected() {
    throw std::runtime_error("SendInput rejected the event");
}

// Injects one key-down or key-up along the entry's path. Throws on failure.
void inject(const KeyboardDevices& devices, const PressedKeyEntry& entry, KeyDirection direction) {
    switch (path_of(entry)) {
        case InjectionPath::Arrow: {
            // One record with both codes: a second copy through keybd_event
            // would reach the game as a second press or release.
            const auto flags = with_direction(platform::KEY_FLAG_EXTENDED, direction);
            if (!send_record(*devices.input, code16(entry.vk_code, "virtual-key code"),
                             code16(entry.scan_code, "scan code"), flags)) {
                throw_rejected();
            }
            return;
        }
        case InjectionPath::ExtendedScanCode: {
            const auto flags = with_direction(
                platform::KEY_FLAG_SCANCODE | platform::KEY_FLAG_EXTENDED, direction);
            // The virtual-key code is 0 because the scan code flag makes the system identify the
            // key by its scan code and ignore the other field.
            if (!send_record(*devices.input, 0, code16(entry.scan_code, "scan code"), flags)) {
                throw_rejected();
            }
            return;
        }
        case InjectionPath::ScanCode:
            // path_of returns ScanCode only when the entry has a scan code, so the dereference has
            // a value.
            devices.key_hook->send_scan_code(*entry.scan_code, direction);
            return;
        case InjectionPath::VirtualKey:
            // keybd_event takes the virtual-key code as one byte, so the code is narrowed twice,
            // to 16 and then to 8 bits. The call's outcome is not examined here; only an exception
            // would count as a failure.
            devices.input->keybd_event(
                static_cast<std::uint8_t>(code16(entry.vk_code, "virtual-key code")), 0,
                with_direction(0, direction), platform::INJECTED_EVENT_MARKER);
            return;
        case InjectionPath::ByName:
            devices.key_hook->send_key(entry.name, direction);
            return;
    }
}

std::string not_found_line(std::string_view key_name, std::string_view key_area) {
    return "未找到按键: " + std::string(key_name) + " 在区域 " + std::string(key_area);
}

// The area and lookup key that type a character, or nothing when unsupported.
std::optional<std::pair<std::string_view, std::string>> typing_key(std::string_view character) {
    // Rejects an empty piece and a character of several bytes, such as é, which takes two in
    // UTF-8. The tests below can then work on a single char.
    if (character.size() != 1) return std::nullopt;
    const char c = character.front();
    if (c >= 'a' && c <= 'z') return std::pair{ALPHA_AREA, std::string(1, c)};
    if (c >= 'A' && c <= 'Z') {
        // Shifts a capital to its small letter: for 'G', 'G' - 'A' is 6, and 6 + 'a' is 'g'.
        return std::pair{ALPHA_AREA, std::string(1, static_cast<char>(c - 'A' + 'a'))};
    }
    if (c >= '0' && c <= '9') return std::pair{NUMBER_AREA, std::string(1, c)};
    // The space is looked up by its word, not by the character itself, so it needs its own case
    // before the general lookup.
    if (c == ' ') return std::pair{SPECIAL_AREA, std::string(SPACE_KEY)};
    // The remaining characters count as supported only if the special area has an entry under the
    // character itself. Checking here lets type_string report an unsupported character instead of
    // attempting a tap.
    if (find_catalogue_key(SPECIAL_AREA, character) != nullptr) {
        return std::pair{SPECIAL_AREA, std::string(character)};
    }
    return std::nullopt;
}

}  // namespace

VirtualKeyboard::VirtualKeyboard(KeyboardDevices devices) : devices_(std::move(devices)) {}

const KeyInfo* VirtualKeyboard::find_key_info(std::string_view key_name,
                                              std::string_view key_area) const {
    return find_catalogue_key(key_area, key_name);
}

// An unknown name or area sends no event and leaves the record alone; the caller gets false and
// the console names both parts. The release and tap variants treat a miss the same way.
bool VirtualKeyboard::press_key_by_name(std::string_view key_name, std::string_view key_area) {
    const KeyInfo* key = find_key_info(key_name, key_area);
    if (key == nullptr) {
        console().print_line(not_found_line(key_name, key_area));
        return false;
    }
    return press_key(*key);
}

bool VirtualKeyboard::release_key_by_name(std::string_view key_name, std::string_view key_area) {
    const KeyInfo* key = find_key_info(key_name, key_area);
    if (key == nullptr) {
        console().print_line(not_found_line(key_name, key_area));
        return false;
    }
    return release_key(*key);
}

bool VirtualKeyboard::press_and_release_by_name(std::string_view key_name,
                                                std::string_view key_area) {
    const KeyInfo* key = find_key_info(key_name, key_area);
    if (key == nullptr) {
        console().print_line(not_found_line(key_name, key_area));
        return false;
    }
    // Both results are stored before they are combined. Calling release_key inside the && would
    // skip the key-up whenever the press had reported a failure.
    const bool pressed = press_key(*key);
    std::this_thread::sleep_for(KEY_TAP_HOLD_MS);
    const bool released = release_key(*key);
    return pressed && released;
}

// An unsupported character is reported and skipped, and a failed tap prints its own line, so
// neither stops the walk nor changes the result. Each completed tap costs at least 100 ms, hold
// plus gap, so 20 such characters keep the calling thread busy for at least 2 seconds.
bool VirtualKeyboard::type_string(std::string_view text) {
    try {
        for (const auto character : split_characters(text)) {
            const auto key = typing_key(character);
            if (!key) {
                console().print_line("不支持的字符: " + std::string(character));
                continue;
            }
            press_and_release_by_name(key->second, key->first);
            std::this_thread::sleep_for(TYPING_GAP_MS);
        }
        return true;
    } catch (...) {
        console().print_line("输入文本失败: " + failure_text(std::current_exception()));
        return false;
    }
}

bool VirtualKeyboard::press_key(const KeyInfo& key) {
    const std::string display = display_name(key);
    try {
        const PressedKeyEntry entry = entry_for(key);
        // Printed before the attempt, so a failed press shows this line followed by the failure
        // line.
        console().print_line(progress_line(path_of(entry), entry, KeyDirection::Down, display));
        inject(devices_, entry, KeyDirection::Down);
        // Comes after the injection: if inject throws, the key is not recorded, and
        // release_all_keys will not send a key-up for it.
        record(entry);
        return true;
    } catch (...) {
        console().print_line("按下 " + display +
                             " 失败: " + failure_text(std::current_exception()));
        return false;
    }
}

bool VirtualKeyboard::release_key(const KeyInfo& key) {
    const std::string display = display_name(key);
    try {
        const PressedKeyEntry entry = entry_for(key);
        console().print_line(progress_line(path_of(entry), entry, KeyDirection::Up, display));
        inject(devices_, entry, KeyDirection::Up);
        // The entry is rebuilt from the KeyInfo and matches the recorded one only if all its
        // fields are equal, which holds when the same catalogue entry was pressed. A key that was
        // not recorded still gets its key-up, and the removal then does nothing.
        forget(entry);
        return true;
    } catch (...) {
        console().print_line("释放 " + display +
                             " 失败: " + failure_text(std::current_exception()));
        return false;
    }
}

void VirtualKeyboard::release_all_keys() {
    // Walks a copy because forget takes the same non-recursive mutex and erases from the set.
    // Holding the lock across the loop would deadlock, and iterating over the set itself would
    // leave the iterator on an erased element.
    const std::vector<PressedKeyEntry> snapshot = pressed_keys();
    for (const auto& entry : snapshot) {
        // The try sits inside the loop so that one key that cannot be released does not keep the
        // later ones from getting their key-up.
        try {
            inject(devices_, entry, KeyDirection::Up);
            // Only what was released leaves the record: keys pressed while the
            // walk ran, and keys whose key-up failed, are still down.
            forget(entry);
        } catch (...) {
            const std::string e = failure_text(std::current_exception());
            switch (path_of(entry)) {
                case InjectionPath::Arrow:
                    console().print_line("释放方向键 " + entry.name + " 失败: " + e);
                    break;
                case InjectionPath::ExtendedScanCode:
                    console().print_line("释放扩展键失败: " + e);
                    break;
                default:
                    console().print_line("释放按键 " + entry.name + " 失败: " + e);
                    break;
            }
        }
    }
    console().print_line("已释放所有按键");
}

std::vector<PressedKeyEntry> VirtualKeyboard::pressed_keys() const {
    const std::lock_guard lock(pressed_keys_mutex_);
    // The copy is complete before the lock is released. It follows the set's order, by name first,
    // not the order in which the keys were pressed, and release_all_keys sends its key-ups in that
    // order.
    return {pressed_keys_.begin(), pressed_keys_.end()};
}

void VirtualKeyboard::record(PressedKeyEntry entry) {
    const std::lock_guard lock(pressed_keys_mutex_);
    // A set keeps equal entries once, so pressing a held key again adds nothing, and a single
    // key-up clears it from the record.
    pressed_keys_.insert(std::move(entry));
}

void VirtualKeyboard::forget(const PressedKeyEntry& entry) {
    const std::lock_guard lock(pressed_keys_mutex_);
    pressed_keys_.erase(entry);
}

bool check_numlock_state(platform::Input& input, common::Console& console) {
    try {
        const auto state =
            static_cast<std::uint16_t>(input.get_key_state(platform::VIRTUAL_KEY_NUMLOCK));
        // NumLock is a toggle, so a tap sent while it is already on would switch it off. The
        // toggled bit is therefore tested first; it tells whether the lock is on, not whether the
        // key is held.
        if ((state & platform::KEY_STATE_TOGGLED_BIT) == 0) {
            console.print_line("NumLock未开启，正在开启...");
            constexpr auto numlock = static_cast<std::uint8_t>(platform::VIRTUAL_KEY_NUMLOCK);
            // The state changes through a full tap, down then up, so that the NumLock key is not
            // left held.
            input.keybd_event(numlock, NUMLOCK_SCAN_CODE, 0, platform::INJECTED_EVENT_MARKER);
            input.keybd_event(numlock, NUMLOCK_SCAN_CODE, platform::KEY_FLAG_KEYUP,
                              platform::INJECTED_EVENT_MARKER);
        }
        console.print_line("NumLock已开启");
        return true;
    } catch (...) {
        console.print_line("开启NumLock失败: " + failure_text(std::current_exception()));
        return false;
    }
}

}  // namespace keys
