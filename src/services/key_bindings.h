#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The player's keys for the six logical inputs and the roles of a pad's named buttons.

// The logical inputs in the order the settings store and the dialog list them.
enum LogicalInput : int { kBindShot, kBindPause, kBindUp, kBindDown, kBindLeft, kBindRight, kLogicalInputCount };
inline constexpr int kMaxKeysPerInput = 12;

// Keys by the keyboard table's numbers (platform/keyboard.h).
struct KeyBindings {
    uint8_t count[kLogicalInputCount] = {};
    uint8_t keys[kLogicalInputCount][kMaxKeysPerInput] = {};
    bool Has(int input, uint8_t key) const;
    bool operator==(const KeyBindings&) const = default;
};

// The keys of the input table the game has always had.
KeyBindings DefaultKeyBindings();

// Why a change of the keys is refused.
enum class BindRefusal : uint8_t {
    None,
    Unknown,      // a key the game cannot read
    HotKey,       // F1-F4 switch the screen, the music volume and screenshots
    AlreadyBound, // already one of this input's keys
    Taken,        // another input has it, and the built-in table does not share it so
    Full,         // kMaxKeysPerInput keys already
    LastKey,      // shot/decide and pause/cancel keep at least one key
};
BindRefusal CheckAddKey(const KeyBindings& bindings, int input, uint8_t key, int* takenBy = nullptr);
BindRefusal CheckRemoveKey(const KeyBindings& bindings, int input, uint8_t key);
// Apply the change when allowed; the refusal otherwise (nothing changed).
BindRefusal AddKey(KeyBindings& bindings, int input, uint8_t key);
BindRefusal RemoveKey(KeyBindings& bindings, int input, uint8_t key);
// The player's explanation of a refusal (Japanese; shown through Tr).
const char* BindRefusalText(BindRefusal refusal);

// The stored form: for each input in order, a count byte and that many key numbers.
std::vector<uint8_t> EncodeKeyBindings(const KeyBindings& bindings);
// False (and `out` untouched) unless the bytes are exactly such a list that the dialog could
// have made: known keys, no repeats, no refused sharing, shot and pause not empty.
bool DecodeKeyBindings(const uint8_t* bytes, size_t size, KeyBindings& out);

// The logical input's name for the dialog (Japanese; shown through Tr).
const char* LogicalInputName(int input);
// The keys of an input named for the player, "Z, X, Enter, ..." (SDL's English key names).
std::string BoundKeyNames(const KeyBindings& bindings, int input, const char* separator = ", ");

// A pad's named buttons: south, east, west, north, the shoulders, Back, Start, the sticks pressed
// and the triggers, in the pad's button order (platform::PadButtonIndex).
inline constexpr int kPadRoleButtons = 12;
// Roles as joystick roles: 0 none, 1 shot/decide, 3 pause/cancel.
inline constexpr uint8_t kRoleNone = 0, kRoleShot = 1, kRolePause = 3;
// What a pad did before its buttons had roles of their own: the joystick role of its standard
// number (1 and 3 act, any other none), south always shooting and Start always pausing.
void PadRolesFromButtons(const uint8_t (&buttons)[16], uint8_t (&roles)[kPadRoleButtons]);
// A stored pad role list is kPadRoleButtons bytes of 0, 1 or 3.
bool ValidPadRoles(const uint8_t* bytes, size_t size);
