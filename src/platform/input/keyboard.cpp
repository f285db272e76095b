/*
 * Reads the keyboard through SDL's current key-state array and reports it in the game's key
 * numbering, using one scancode-to-number table that every lookup here walks from the start. A
 * Keyboard object only gates Read on its acquired flag, while KeyDown and NumLockOn read live
 * state the same way without one. A file-wide scripted state, once set, replaces SDL's state in
 * every read, so headless runs and tests decide exactly which keys are held and how Num Lock
 * stands. The name helpers convert between SDL key names, scancodes and table numbers, for scripts
 * and for showing keys to the player.
 */
#include "platform/input/keyboard.h"

#include <SDL.h>

#include <array>
#include <string>

namespace platform {

namespace {

// One table row: an SDL scancode and the key number it fills; a key number may appear in more than
// one row.
struct KeyMapping {
    SDL_Scancode scancode;
    uint8_t keyNumber;
};

// SDL scancodes are USB usage numbers; the table numbers are the set-1 scan codes.
constexpr KeyMapping kKeyMappings[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},
    {SDL_SCANCODE_1, 0x02},
    {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_W, 0x11},
    {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},
    {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},
    {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_NONUSHASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_LALT, 0x38},
    {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A},
    {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_F13, 0x64},
    {SDL_SCANCODE_F14, 0x65},
    {SDL_SCANCODE_F15, 0x66},
    {SDL_SCANCODE_INTERNATIONAL2, 0x70},  // kana
    {SDL_SCANCODE_INTERNATIONAL1, 0x73},  // ro
    {SDL_SCANCODE_INTERNATIONAL4, 0x79},  // henkan
    {SDL_SCANCODE_INTERNATIONAL5, 0x7B},  // muhenkan
    {SDL_SCANCODE_INTERNATIONAL3, 0x7D},  // yen
    {SDL_SCANCODE_KP_EQUALS, 0x8D},
    {SDL_SCANCODE_KP_ENTER, 0x9C},
    {SDL_SCANCODE_RCTRL, 0x9D},
    {SDL_SCANCODE_KP_COMMA, 0xB3},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5},
    {SDL_SCANCODE_PRINTSCREEN, 0xB7},
    {SDL_SCANCODE_RALT, 0xB8},
    {SDL_SCANCODE_PAUSE, 0xC5},
    {SDL_SCANCODE_HOME, 0xC7},
    {SDL_SCANCODE_UP, 0xC8},
    {SDL_SCANCODE_PAGEUP, 0xC9},
    {SDL_SCANCODE_LEFT, 0xCB},
    {SDL_SCANCODE_RIGHT, 0xCD},
    {SDL_SCANCODE_END, 0xCF},
    {SDL_SCANCODE_DOWN, 0xD0},
    {SDL_SCANCODE_PAGEDOWN, 0xD1},
    {SDL_SCANCODE_INSERT, 0xD2},
    {SDL_SCANCODE_DELETE, 0xD3},
    {SDL_SCANCODE_LGUI, 0xDB},
    {SDL_SCANCODE_RGUI, 0xDC},
    {SDL_SCANCODE_APPLICATION, 0xDD},
};

// Keyboard state in place of the real one: while active, ScancodeDown and NumLockOn consult held
// (indexed by scancode, nonzero means down) and numLock instead of SDL.
struct ScriptedKeyboard {
    bool active = false;
    bool numLock = false;
    std::array<uint8_t, SDL_NUM_SCANCODES> held{};
};
// One copy at file scope, shared by every Keyboard object and every free function here.
ScriptedKeyboard scripted;

// Set through FailKeyboardOpenForTesting; while true, Open returns null.
bool failOpen = false;

// The one place key state is read. SDL_GetKeyboardState gives an array of count entries indexed by
// scancode; the bound check keeps a table scancode past count from reading outside it, and a null
// array reads as up. In scripted mode the scancode indexes held, which has SDL_NUM_SCANCODES
// entries.
bool ScancodeDown(SDL_Scancode scancode) {
    if (scripted.active) return scripted.held[scancode] != 0;
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    return state && scancode < count && state[scancode] != 0;
}

}  // namespace

// Opening does not touch SDL, so it fails only while failOpen is set.
std::unique_ptr<Keyboard> Keyboard::Open() {
    if (failOpen) return nullptr;
    return std::unique_ptr<Keyboard>(new Keyboard());
}

// Acquiring cannot fail here; it only lets Read go ahead.
bool Keyboard::Acquire() {
    acquired_ = true;
    return true;
}

void Keyboard::Unacquire() { acquired_ = false; }

// Clearing first makes keys released since the last read report 0. Entries are only ever set after
// that, so a number shared by two scancodes is down when either of them is, and numbers no row
// fills stay 0.
bool Keyboard::Read(uint8_t (&table)[kKeyTableSize]) {
    if (!acquired_) return false;
    for (uint8_t& key : table) key = 0;
    for (const KeyMapping& m : kKeyMappings) {
        if (ScancodeDown(m.scancode)) table[m.keyNumber] = kKeyDownBit;
    }
    return true;
}

bool KeyDown(uint8_t keyNumber) {
    // Several scancodes may share a number (the two backslash positions), so scan them all.
    for (const KeyMapping& m : kKeyMappings) {
        if (m.keyNumber == keyNumber && ScancodeDown(m.scancode)) return true;
    }
    return false;
}

// KMOD_NUM in SDL's modifier state follows the Num Lock toggle, not whether the key is being
// pressed.
bool NumLockOn() {
    if (scripted.active) return scripted.numLock;
    return (SDL_GetModState() & KMOD_NUM) != 0;
}

// Replaces any earlier scripted set instead of adding to it. Codes outside 1..SDL_NUM_SCANCODES-1,
// SDL_SCANCODE_UNKNOWN included, are dropped without notice so they never index held out of range;
// for example {4, 999999} holds only scancode 4 (SDL_SCANCODE_A).
void SetScriptedKeyboard(std::span<const int> scancodes, bool numLock) {
    scripted.active = true;
    scripted.numLock = numLock;
    scripted.held.fill(0);
    for (int code : scancodes) {
        if (code > SDL_SCANCODE_UNKNOWN && code < SDL_NUM_SCANCODES) scripted.held[code] = 1;
    }
}

// Later reads return to SDL's live state.
void ClearScriptedKeyboard() {
    scripted.active = false;
    scripted.held.fill(0);
}

bool KeyboardScripted() { return scripted.active; }

// Underscores become blanks so that "Left_Ctrl" reaches SDL_GetScancodeFromName as "Left Ctrl"; an
// empty name is turned away before SDL sees it, and matching the letters is left to SDL.
int ScancodeFromKeyName(std::string_view name) {
    std::string spaced(name);
    for (char& c : spaced) {
        if (c == '_') c = ' ';
    }
    if (spaced.empty()) return -1;
    SDL_Scancode code = SDL_GetScancodeFromName(spaced.c_str());
    return code == SDL_SCANCODE_UNKNOWN ? -1 : static_cast<int>(code);
}

// A scancode SDL knows but the table lacks still gives -1.
int KeyNumberOfScancode(int scancode) {
    for (const KeyMapping& m : kKeyMappings)
        if (m.scancode == scancode) return m.keyNumber;
    return -1;
}

// True only for numbers some table row fills; gaps in the numbering give false.
bool KeyNumberKnown(uint8_t keyNumber) {
    for (const KeyMapping& m : kKeyMappings)
        if (m.keyNumber == keyNumber) return true;
    return false;
}

// The first row with this number supplies the name, so a shared number is named after its earlier
// row (the backslash row comes before the non-US hash row).
std::string KeyNumberName(uint8_t keyNumber) {
    for (const KeyMapping& m : kKeyMappings) {
        if (m.keyNumber != keyNumber) continue;
        // The names players know these by, where SDL's differ.
        if (m.scancode == SDL_SCANCODE_RETURN) return "Enter";
        if (m.scancode == SDL_SCANCODE_ESCAPE) return "Esc";
        const char* name = SDL_GetScancodeName(m.scancode);
        return name ? name : "";
    }
    return "";
}

void FailKeyboardOpenForTesting(bool fail) { failOpen = fail; }

}  // namespace platform
