/*
 * Translates a Qt key code and its modifiers into a catalogue identifier of the form "area.key".
 * catalogue_key_for() tries the keypad first, then the ranges for letters, digits and function
 * keys, with the tables covering keys that follow no range. The tables are constant and no state
 * is kept between calls.
 */
#include "keys/qt/key_press_mapping.h"

#include <array>
#include <utility>

namespace keys {
namespace {

using KeyName = std::pair<int, const char*>;

// Keypad keys: digits and operators as such, and the NumLock-off navigation
// keys by their position on the pad.
constexpr std::array<KeyName, 21> NUMPAD_KEYS = {{
    {Qt::Key_Asterisk, "*"},  {Qt::Key_Plus, "+"},       {Qt::Key_Minus, "-"},
    {Qt::Key_Period, "."},    {Qt::Key_Comma, "."},      {Qt::Key_Slash, "/"},
    {Qt::Key_Enter, "enter"}, {Qt::Key_Return, "enter"}, {Qt::Key_Insert, "0"},
    {Qt::Key_End, "1"},       {Qt::Key_Down, "2"},       {Qt::Key_PageDown, "3"},
    {Qt::Key_Left, "4"},      {Qt::Key_Clear, "5"},      {Qt::Key_Right, "6"},
    {Qt::Key_Home, "7"},      {Qt::Key_Up, "8"},         {Qt::Key_PageUp, "9"},
    {Qt::Key_Delete, "."},    {Qt::Key_multiply, "*"},   {Qt::Key_division, "/"},
}};

// Shifted characters of the number row.
constexpr std::array<KeyName, 10> SHIFTED_DIGITS = {{
    {Qt::Key_ParenRight, "0"},
    {Qt::Key_Exclam, "1"},
    {Qt::Key_At, "2"},
    {Qt::Key_NumberSign, "3"},
    {Qt::Key_Dollar, "4"},
    {Qt::Key_Percent, "5"},
    {Qt::Key_AsciiCircum, "6"},
    {Qt::Key_Ampersand, "7"},
    {Qt::Key_Asterisk, "8"},
    {Qt::Key_ParenLeft, "9"},
}};

// These names are full identifiers, unlike the two tables above, whose names get their area added
// by the caller. A key that carries two characters has an entry for both, because Qt reports the
// shifted character as a key code of its own: '_' and '-' both give "special.-".
constexpr std::array<KeyName, 36> OTHER_KEYS = {{
    {Qt::Key_Tab, "special.tab"},
    {Qt::Key_Backtab, "special.tab"},
    {Qt::Key_CapsLock, "special.caps lock"},
    {Qt::Key_Shift, "special.shift"},
    {Qt::Key_Control, "special.ctrl"},
    {Qt::Key_Alt, "special.alt"},
    {Qt::Key_AltGr, "special.alt_r"},
    {Qt::Key_Return, "special.enter"},
    {Qt::Key_Enter, "special.enter"},
    {Qt::Key_Space, "special.space"},
    {Qt::Key_Backspace, "special.backspace"},
    {Qt::Key_QuoteLeft, "special.`"},
    {Qt::Key_AsciiTilde, "special.`"},
    {Qt::Key_Minus, "special.-"},
    {Qt::Key_Underscore, "special.-"},
    {Qt::Key_Equal, "special.="},
    {Qt::Key_Plus, "special.="},
    {Qt::Key_BracketLeft, "special.["},
    {Qt::Key_BraceLeft, "special.["},
    {Qt::Key_BracketRight, "special.]"},
    {Qt::Key_BraceRight, "special.]"},
    {Qt::Key_Backslash, "special.\\"},
    {Qt::Key_Bar, "special.\\"},
    {Qt::Key_Semicolon, "special.;"},
    {Qt::Key_Colon, "special.;"},
    {Qt::Key_Apostrophe, "special.'"},
    {Qt::Key_QuoteDbl, "special.'"},
    {Qt::Key_Comma, "special.,"},
    {Qt::Key_Less, "special.,"},
    {Qt::Key_Period, "special.."},
    {Qt::Key_Greater, "special.."},
    {Qt::Key_Slash, "special./"},
    {Qt::Key_Question, "special./"},
    {Qt::Key_ScrollLock, "other.scroll lock"},
    {Qt::Key_Pause, "other.pause"},
    {Qt::Key_Insert, "edit.insert"},
}};

// Each of these codes is also in NUMPAD_KEYS, so this table serves presses that come without the
// keypad modifier.
constexpr std::array<KeyName, 9> EDIT_AND_ARROW_KEYS = {{
    {Qt::Key_Delete, "edit.delete"},
    {Qt::Key_Home, "edit.home"},
    {Qt::Key_End, "edit.end"},
    {Qt::Key_PageUp, "edit.page up"},
    {Qt::Key_PageDown, "edit.page down"},
    {Qt::Key_Up, "arrow.up"},
    {Qt::Key_Down, "arrow.down"},
    {Qt::Key_Left, "arrow.left"},
    {Qt::Key_Right, "arrow.right"},
}};

// The first match wins, so a code listed twice in one table would only give its first name. N is
// deduced, which lets tables of different lengths share the function.
template <std::size_t N>
const char* look_up(const std::array<KeyName, N>& table, int qt_key) {
    for (const auto& [key, name] : table) {
        if (key == qt_key) return name;
    }
    return nullptr;
}

}  // namespace

std::optional<std::string> catalogue_key_for(int qt_key, Qt::KeyboardModifiers modifiers) {
    // This block has to come first, because the keypad shares key codes with the main keys.
    // Qt::Key_Asterisk is "numpad.*" with the keypad modifier and "number.8" without it.
    if (modifiers.testFlag(Qt::KeypadModifier)) {
        if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) {
            return "numpad." + std::string(1, static_cast<char>('0' + (qt_key - Qt::Key_0)));
        }
        // A keypad code missing from the table falls through and is treated as a main key:
        // Qt::Key_Equal ends as "special.=".
        if (const char* key = look_up(NUMPAD_KEYS, qt_key); key != nullptr) {
            return "numpad." + std::string(key);
        }
    }
    if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) {
        // Qt uses one code for a letter whether or not Shift is held. Key_W is 22 after Key_A, and
        // 'a' + 22 is 'w', giving "alpha.w".
        return "alpha." + std::string(1, static_cast<char>('a' + (qt_key - Qt::Key_A)));
    }
    if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) {
        return "number." + std::string(1, static_cast<char>('0' + (qt_key - Qt::Key_0)));
    }
    if (const char* digit = look_up(SHIFTED_DIGITS, qt_key)) {
        return "number." + std::string(digit);
    }
    constexpr int FUNCTION_KEY_COUNT = 12;
    // Qt numbers the function keys in sequence, so Key_F5 gives 4 + 1 = 5 and "function.f5".
    // Key_F13 lies just past the range, is in no table and ends as nullopt.
    if (qt_key >= Qt::Key_F1 && qt_key < Qt::Key_F1 + FUNCTION_KEY_COUNT) {
        return "function.f" + std::to_string(qt_key - Qt::Key_F1 + 1);
    }
    if (const char* name = look_up(OTHER_KEYS, qt_key)) return std::string(name);
    if (const char* name = look_up(EDIT_AND_ARROW_KEYS, qt_key)) return std::string(name);
    return std::nullopt;
}

}  // namespace keys
