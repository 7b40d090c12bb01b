/*
 * Maps a DOM keyboard event to a virtual key by trying rules in turn: a Latin letter typed, then,
 * from the key's place, a letter, a digit, a numpad digit, a function key and last the named
 * table. The first match wins, and 0 means that none did. The browser is then left the keys that
 * gave 0, along with letter and digit shortcuts.
 */
#include "platform/web/dom_keys.h"

#include <cstring>

#include "platform/virtual_keys.h"

namespace platform {

namespace {

struct CodeRow {
    const char* code;
    unsigned virtualKey;
};

// Keys outside the letter, digit and function-key runs, by their place (KeyboardEvent.code).
constexpr CodeRow namedKeys[] = {
    {"Backspace", vk::Back},     {"Tab", vk::Tab},             {"Enter", vk::Return},
    {"NumpadEnter", vk::Return}, {"ShiftLeft", vk::Shift},     {"ShiftRight", vk::Shift},
    {"ControlLeft", vk::Control}, {"ControlRight", vk::Control}, {"AltLeft", vk::Menu},
    {"AltRight", vk::Menu},      {"Pause", vk::Pause},         {"Escape", vk::Escape},
    {"Space", vk::Space},        {"PageUp", vk::Prior},        {"PageDown", vk::Next},
    {"End", vk::End},            {"Home", vk::Home},           {"ArrowLeft", vk::Left},
    {"ArrowUp", vk::Up},         {"ArrowRight", vk::Right},    {"ArrowDown", vk::Down},
    {"Insert", vk::Insert},      {"Delete", vk::Delete},       {"NumpadAdd", vk::Add},
    {"NumpadSubtract", vk::Subtract}, {"Equal", vk::OemPlus},  {"Minus", vk::OemMinus},
    {"F9", vk::F12},
};

bool startsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// The digit of "Digit7" or "Numpad7", or -1.
int digitAfter(const char* code, const char* prefix) {
    if (!startsWith(code, prefix)) return -1;
    const char* rest = code + std::strlen(prefix);
    // Exactly one digit must follow, so "NumpadAdd" gives -1 and goes on to the table.
    return rest[0] >= '0' && rest[0] <= '9' && rest[1] == 0 ? rest[0] - '0' : -1;
}

// The number of "F1" to "F11", or -1.
int functionKeyNumber(const char* code) {
    if (code[0] != 'F' || code[1] < '1' || code[1] > '9') return -1;
    // code[3] is read only once code[2] is known not to end the string; "F11" gives 1 * 10 + 1 =
    // 11.
    const int number = code[2] == 0 ? code[1] - '0' : code[3] == 0 && code[2] >= '0' && code[2] <= '9'
                                                          ? (code[1] - '0') * 10 + (code[2] - '0')
                                                          : -1;
    // 9 is refused here so that "F9" reaches its row in the table; "F12" has no row and ends as 0.
    return number >= 1 && number <= 11 && number != 9 ? number : -1;
}

}  // namespace

unsigned virtualKeyFromDom(const char* key, const char* code) {
    if (!key) key = "";
    if (!code) code = "";
    // Only a one-byte key can be a letter here: "Enter", or an accented letter in UTF-8, goes on
    // to code.
    if (key[0] && !key[1]) {
        if (key[0] >= 'a' && key[0] <= 'z') return unsigned(key[0] - 'a' + 'A');
        if (key[0] >= 'A' && key[0] <= 'Z') return unsigned(key[0]);
    }
    // A letter key that types no Latin letter (another script) still has its place.
    if (startsWith(code, "Key") && code[3] >= 'A' && code[3] <= 'Z' && code[4] == 0) return unsigned(code[3]);
    if (const int digit = digitAfter(code, "Digit"); digit >= 0) return unsigned('0' + digit);
    if (const int digit = digitAfter(code, "Numpad"); digit >= 0) return vk::Numpad0 + unsigned(digit);
    // "F10" gives 0x70 + 9 = 0x79, which is vk::F10.
    if (const int number = functionKeyNumber(code); number > 0) return vk::F1 + unsigned(number - 1);
    for (const CodeRow& row : namedKeys)
        if (!std::strcmp(row.code, code)) return row.virtualKey;
    return 0;
}

bool pageKeepsKey(unsigned virtualKey, bool controlOrMetaHeld) {
    if (!virtualKey) return false;
    // Numpad digits (0x60 to 0x69) lie outside both ranges, so the page keeps them even with
    // Control held.
    const bool letterOrDigit = (virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9');
    return !(controlOrMetaHeld && letterOrDigit);
}

}  // namespace platform
