#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// Keys are numbered as in the game's 256-entry keyboard table: the PC keyboard's set-1 scan
// codes, with 0x80 added for the keys that send an E0 prefix (cursor keys, right Ctrl, keypad
// Enter, ...). Keys that have no such number are never reported.
inline constexpr int kKeyTableSize = 256;
inline constexpr uint8_t kKeyDownBit = 0x80;

// The keyboard read as one device: its whole state at once.
class Keyboard {
public:
    // Null when the keyboard cannot be read.
    static std::unique_ptr<Keyboard> Open();
    ~Keyboard() = default;
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    bool Acquire();
    void Unacquire();
    // Fills the table with kKeyDownBit for every key down now, 0 for the others. Fails (table
    // untouched) while the device is not acquired.
    bool Read(uint8_t (&table)[kKeyTableSize]);

private:
    Keyboard() = default;
    bool acquired_ = false;
};

// One key by its table number, read at the moment of the call.
bool KeyDown(uint8_t keyNumber);
bool NumLockOn();

// Scripted keyboard (headless runs, tests): while set, every read above sees exactly these keys
// held (SDL scancode numbers) and this Num Lock state instead of the real keyboard.
void SetScriptedKeyboard(std::span<const int> scancodes, bool numLock);
void ClearScriptedKeyboard();
bool KeyboardScripted();

// An SDL key name ("Z", "Escape", "Up", "Left Ctrl", "Keypad 7"; '_' may stand for a blank,
// case does not matter) as an SDL scancode number; -1 for an unknown name.
int ScancodeFromKeyName(std::string_view name);

// The table number of an SDL scancode, -1 for a key that has none.
int KeyNumberOfScancode(int scancode);
bool KeyNumberKnown(uint8_t keyNumber);
// The key's name for the player ("Z", "Enter", "Left Shift", "Keypad 7"); "" for an unknown one.
std::string KeyNumberName(uint8_t keyNumber);

// Tests: the next Keyboard::Open calls fail while this is set.
void FailKeyboardOpenForTesting(bool fail);

}  // namespace platform
