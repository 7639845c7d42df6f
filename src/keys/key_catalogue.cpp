#include "keys/key_catalogue.h"

#include <algorithm>
#include <string_view>

namespace keys {
namespace {

KeyInfo named(std::string name, std::string display) {
    KeyInfo info;
    info.name = std::move(name);
    info.display = std::move(display);
    return info;
}

KeyArea numpad_area() {
    struct Row {
        const char* key;
        int scan_code;
    };
    static constexpr Row ROWS[] = {
        {"0", 82}, {"1", 79}, {"2", 80}, {"3", 81}, {"4", 75}, {"5", 76}, {"6", 77}, {"7", 71},
        {"8", 72}, {"9", 73}, {"*", 55}, {"+", 78}, {"-", 74}, {".", 83}, {"/", 53},
    };
    constexpr int NUMPAD_ENTER_SCAN_CODE = 28;
    KeyArea area{std::string(NUMPAD_AREA), {}};
    for (const Row& row : ROWS) {
        KeyInfo info =
            named(std::string(NUMPAD_PROBE_PREFIX) + row.key, std::string("小键盘 ") + row.key);
        info.scan_code = row.scan_code;
        // "/" shares its scan code with the main row's "/": a keyboard sends
        // it with the extended flag, and so must we.
        info.extended = std::string_view(row.key) == "/";
        area.entries.push_back({row.key, std::move(info)});
    }
    KeyInfo enter = named("enter", "小键盘 Enter");
    enter.scan_code = NUMPAD_ENTER_SCAN_CODE;
    enter.extended = true;
    area.entries.push_back({"enter", std::move(enter)});
    return area;
}

KeyArea alpha_area() {
    KeyArea area{"alpha", {}};
    for (char c = 'a'; c <= 'z'; ++c) {
        const std::string key(1, c);
        area.entries.push_back({key, named(key, "字母 " + key)});
    }
    return area;
}

KeyArea number_area() {
    KeyArea area{"number", {}};
    for (char c = '0'; c <= '9'; ++c) {
        const std::string key(1, c);
        area.entries.push_back({key, named(key, "主键盘 " + key)});
    }
    return area;
}

// Areas whose lookup key equals the name.
KeyArea plain_area(std::string name,
                   std::initializer_list<std::pair<const char*, const char*>> rows) {
    KeyArea area{std::move(name), {}};
    for (const auto& [key, display] : rows) {
        area.entries.push_back({key, named(key, display)});
    }
    return area;
}

KeyArea function_area() {
    constexpr int FUNCTION_KEY_COUNT = 12;
    KeyArea area{"function", {}};
    for (int i = 1; i <= FUNCTION_KEY_COUNT; ++i) {
        const std::string key = "f" + std::to_string(i);
        area.entries.push_back({key, named(key, "F" + std::to_string(i) + "键")});
    }
    return area;
}

KeyArea arrow_area() {
    struct Row {
        const char* key;
        int vk_code;
        int scan_code;
        const char* display;
    };
    static constexpr Row ROWS[] = {
        {"up", 38, 72, "上箭头键"},
        {"down", 40, 80, "下箭头键"},
        {"left", 37, 75, "左箭头键"},
        {"right", 39, 77, "右箭头键"},
    };
    KeyArea area{"arrow", {}};
    for (const Row& row : ROWS) {
        KeyInfo info = named(row.key, row.display);
        info.vk_code = row.vk_code;
        info.scan_code = row.scan_code;
        info.extended = true;
        area.entries.push_back({row.key, std::move(info)});
    }
    return area;
}

KeyboardMappings build_keyboard_mappings() {
    return {
        numpad_area(),
        alpha_area(),
        number_area(),
        plain_area("special", {{"tab", "Tab键"},         {"caps lock", "大写锁定键"},
                               {"shift", "Shift键"},     {"shift_l", "左Shift键"},
                               {"shift_r", "右Shift键"}, {"ctrl", "Ctrl键"},
                               {"ctrl_l", "左Ctrl键"},   {"ctrl_r", "右Ctrl键"},
                               {"alt", "Alt键"},         {"alt_l", "左Alt键"},
                               {"alt_r", "右Alt键"},     {"enter", "回车键"},
                               {"space", "空格键"},      {"backspace", "退格键"},
                               {"`", "反引号键"},        {"-", "减号键"},
                               {"=", "等号键"},          {"[", "左方括号键"},
                               {"]", "右方括号键"},      {"\\", "反斜杠键"},
                               {";", "分号键"},          {"'", "单引号键"},
                               {",", "逗号键"},          {".", "句点键"},
                               {"/", "斜杠键"}}),
        function_area(),
        plain_area("edit", {{"insert", "Insert键"},
                            {"delete", "Delete键"},
                            {"home", "Home键"},
                            {"end", "End键"},
                            {"page up", "Page Up键"},
                            {"page down", "Page Down键"}}),
        arrow_area(),
        plain_area("other", {{"scroll lock", "Scroll Lock键"}, {"pause", "Pause键"}}),
    };
}

std::map<std::string, int, std::less<>> build_vk_codes() {
    std::map<std::string, int, std::less<>> codes;
    for (char c = 'a'; c <= 'z'; ++c) {
        codes.emplace(std::string(1, c), 'A' + (c - 'a'));
    }
    for (char c = '0'; c <= '9'; ++c) {
        codes.emplace(std::string(1, c), c);
    }
    constexpr int VK_NUMPAD0 = 96;
    for (int i = 0; i <= 9; ++i) {
        codes.emplace(std::string(NUMPAD_PROBE_PREFIX) + std::to_string(i), VK_NUMPAD0 + i);
    }
    const std::pair<const char*, int> named_codes[] = {
        {"space", 32},     {"shift", 16},     {"ctrl", 17},      {"alt", 18},
        {"enter", 13},     {"tab", 9},        {"esc", 27},       {"up", 38},
        {"down", 40},      {"left", 37},      {"right", 39},     {"keypad *", 106},
        {"keypad +", 107}, {"keypad -", 109}, {"keypad .", 110}, {"keypad /", 111},
    };
    for (const auto& [name, code] : named_codes) {
        codes.emplace(name, code);
    }
    return codes;
}

}  // namespace

const KeyboardMappings KEYBOARD_MAPPINGS = build_keyboard_mappings();
const std::map<std::string, int, std::less<>> VK_CODES = build_vk_codes();

const KeyInfo* find_catalogue_key(std::string_view area, std::string_view key) {
    const auto area_it = std::find_if(KEYBOARD_MAPPINGS.begin(), KEYBOARD_MAPPINGS.end(),
                                      [&](const KeyArea& a) { return a.name == area; });
    if (area_it == KEYBOARD_MAPPINGS.end()) {
        return nullptr;
    }
    const auto entry_it = std::find_if(area_it->entries.begin(), area_it->entries.end(),
                                       [&](const CatalogueEntry& e) { return e.key == key; });
    return entry_it == area_it->entries.end() ? nullptr : &entry_it->info;
}

std::optional<KeyIdentifierParts> split_key_identifier(std::string_view identifier) {
    const auto dot = identifier.find('.');
    if (dot == std::string_view::npos) {
        return std::nullopt;
    }
    return KeyIdentifierParts{std::string(identifier.substr(0, dot)),
                              std::string(identifier.substr(dot + 1))};
}

std::string make_key_identifier(std::string_view area, std::string_view key) {
    std::string id(area);
    id += '.';
    id += key;
    return id;
}

std::string probe_name(std::string_view area, std::string_view key) {
    if (area == NUMPAD_AREA) {
        return std::string(NUMPAD_PROBE_PREFIX) + std::string(key);
    }
    std::string lowered(key);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return lowered;
}

std::optional<int> probe_vk_code(std::string_view probe) {
    const auto it = VK_CODES.find(probe);
    if (it == VK_CODES.end()) {
        return std::nullopt;
    }
    return it->second;
}

}  // namespace keys
