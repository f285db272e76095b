/*
 * Keeps each of the six logical inputs' key lists and the rules for changing them. A built-in
 * table seeds the lists. CheckAddKey and CheckRemoveKey judge a change, and AddKey and RemoveKey
 * apply it only when the check gives None. DecodeKeyBindings replays stored bytes through AddKey,
 * so a loaded list passes the same rules as one built in the dialog. Pad roles are derived
 * separately from the numbered joystick roles.
 */
#include "services/key_bindings.h"

#include "platform/input/keyboard.h"
#include "services/translation.h"

namespace {

constexpr uint8_t DIK_ESCAPE = 0x01, DIK_RETURN = 0x1C, DIK_LCONTROL = 0x1D, DIK_LSHIFT = 0x2A, DIK_Z = 0x2C,
                  DIK_X = 0x2D, DIK_RSHIFT = 0x36, DIK_SPACE = 0x39, DIK_F1 = 0x3B, DIK_F4 = 0x3E, DIK_NUMPAD7 = 0x47,
                  DIK_NUMPAD8 = 0x48, DIK_NUMPAD9 = 0x49, DIK_NUMPAD4 = 0x4B, DIK_NUMPAD5 = 0x4C, DIK_NUMPAD6 = 0x4D,
                  DIK_NUMPAD1 = 0x4F, DIK_NUMPAD2 = 0x50, DIK_NUMPAD3 = 0x51, DIK_RCONTROL = 0x9D, DIK_UP = 0xC8,
                  DIK_LEFT = 0xCB, DIK_RIGHT = 0xCD, DIK_DOWN = 0xD0;

struct DefaultList {
    uint8_t count;
    uint8_t keys[kMaxKeysPerInput];
};
// Rows follow LogicalInput order: shot, pause, up, down, left, right. Each keypad corner sits in
// two rows (7 up and left, 9 up and right, 1 down and left, 3 down and right), and CheckAddKey
// allows only these shares.
constexpr DefaultList kDefaults[kLogicalInputCount] = {
    {9, {DIK_Z, DIK_X, DIK_RETURN, DIK_SPACE, DIK_LSHIFT, DIK_RSHIFT, DIK_LCONTROL, DIK_RCONTROL, DIK_NUMPAD5}},
    {1, {DIK_ESCAPE}},
    {4, {DIK_UP, DIK_NUMPAD7, DIK_NUMPAD8, DIK_NUMPAD9}},
    {4, {DIK_DOWN, DIK_NUMPAD1, DIK_NUMPAD2, DIK_NUMPAD3}},
    {4, {DIK_LEFT, DIK_NUMPAD1, DIK_NUMPAD4, DIK_NUMPAD7}},
    {4, {DIK_RIGHT, DIK_NUMPAD3, DIK_NUMPAD6, DIK_NUMPAD9}},
};

bool DefaultHas(int input, uint8_t key) {
    for (int i = 0; i < kDefaults[input].count; ++i)
        if (kDefaults[input].keys[i] == key) return true;
    return false;
}

// The inputs whose last key CheckRemoveKey refuses to remove.
bool NeverEmpty(int input) { return input == kBindShot || input == kBindPause; }

}  // namespace

bool KeyBindings::Has(int input, uint8_t key) const {
    if (input < 0 || input >= kLogicalInputCount) return false;
    // The second bound keeps a count above kMaxKeysPerInput from reading past the row, since count
    // is a public byte.
    for (int i = 0; i < count[input] && i < kMaxKeysPerInput; ++i)
        if (keys[input][i] == key) return true;
    return false;
}

KeyBindings DefaultKeyBindings() {
    // The member initializers zero everything, so slots past each count stay 0.
    KeyBindings b;
    for (int input = 0; input < kLogicalInputCount; ++input) {
        b.count[input] = kDefaults[input].count;
        for (int i = 0; i < kDefaults[input].count; ++i) b.keys[input][i] = kDefaults[input].keys[i];
    }
    return b;
}

BindRefusal CheckAddKey(const KeyBindings& b, int input, uint8_t key, int* takenBy) {
    if (input < 0 || input >= kLogicalInputCount || !platform::KeyNumberKnown(key)) return BindRefusal::Unknown;
    // F1 (0x3B) to F4 (0x3E) are refused for every input; F2 and F3 lie inside the range.
    if (key >= DIK_F1 && key <= DIK_F4) return BindRefusal::HotKey;
    if (b.Has(input, key)) return BindRefusal::AlreadyBound;
    // The keypad's corners give diagonals: a key may serve two inputs only where the built-in
    // table already has it do so.
    for (int other = 0; other < kLogicalInputCount; ++other) {
        if (other == input || !b.Has(other, key)) continue;
        // Example: with NUMPAD7 on Up, adding it back to Left passes because both default rows
        // hold it. Adding it to Shot falls through, with takenBy set to kBindUp.
        if (DefaultHas(other, key) && DefaultHas(input, key)) continue;
        if (takenBy) *takenBy = other;
        return BindRefusal::Taken;
    }
    // Full is tested last, so a full input still reports Taken or AlreadyBound first.
    if (b.count[input] >= kMaxKeysPerInput) return BindRefusal::Full;
    return BindRefusal::None;
}

BindRefusal CheckRemoveKey(const KeyBindings& b, int input, uint8_t key) {
    if (input < 0 || input >= kLogicalInputCount || !b.Has(input, key)) return BindRefusal::Unknown;
    if (NeverEmpty(input) && b.count[input] <= 1) return BindRefusal::LastKey;
    return BindRefusal::None;
}

BindRefusal AddKey(KeyBindings& b, int input, uint8_t key) {
    BindRefusal r = CheckAddKey(b, input, key);
    // CheckAddKey has shown the count is below kMaxKeysPerInput, so the append stays inside the
    // row.
    if (r == BindRefusal::None) b.keys[input][b.count[input]++] = key;
    return r;
}

BindRefusal RemoveKey(KeyBindings& b, int input, uint8_t key) {
    BindRefusal r = CheckRemoveKey(b, input, key);
    if (r != BindRefusal::None) return r;
    int n = b.count[input], at = 0;
    while (b.keys[input][at] != key) ++at;
    for (int i = at; i + 1 < n; ++i) b.keys[input][i] = b.keys[input][i + 1];
    // Clearing the freed slot keeps unused slots 0, as DefaultKeyBindings leaves them. The
    // defaulted operator== compares the whole keys array, so without this two equal lists could
    // compare unequal.
    b.keys[input][n - 1] = 0;
    --b.count[input];
    return r;
}

const char* BindRefusalText(BindRefusal refusal) {
    switch (refusal) {
    case BindRefusal::None: return "";
    // TRANSLATORS: why the controls dialog refuses a key; one line of the dialog's status area.
    case BindRefusal::Unknown: return N_("このキーは使えません。");
    case BindRefusal::HotKey: return N_("F1～F4キーは画面・音量・スクリーンショットの切替えに使われるため割り当てられません。");
    case BindRefusal::AlreadyBound: return N_("このキーはすでに割り当てられています。");
    case BindRefusal::Taken: return N_("このキーは他の入力に割り当てられています。先にそちらから削除して下さい。");
    case BindRefusal::Full: return N_("これ以上キーを追加できません。");
    case BindRefusal::LastKey: return N_("ショット/決定とポーズ/キャンセルには、少なくとも一つのキーが必要です。");
    }
    return "";
}

std::vector<uint8_t> EncodeKeyBindings(const KeyBindings& b) {
    std::vector<uint8_t> out;
    for (int input = 0; input < kLogicalInputCount; ++input) {
        // For the default table the output is 6 count bytes plus 26 keys, 32 bytes in all.
        out.push_back(b.count[input]);
        for (int i = 0; i < b.count[input]; ++i) out.push_back(b.keys[input][i]);
    }
    return out;
}

bool DecodeKeyBindings(const uint8_t* bytes, size_t size, KeyBindings& out) {
    KeyBindings b;
    size_t at = 0;
    for (int input = 0; input < kLogicalInputCount; ++input) {
        if (at >= size) return false;
        const uint8_t n = bytes[at++];
        // The second test is written as size - at so that it cannot wrap, because at never exceeds
        // size here.
        if (n > kMaxKeysPerInput || size - at < n) return false;
        // Each key passes the dialog's own rules, as if added one by one.
        for (int i = 0; i < n; ++i)
            if (AddKey(b, input, bytes[at++]) != BindRefusal::None) return false;
    }
    // AddKey accepts a count byte of 0, so the rule that shot and pause are not empty is checked
    // here. Trailing bytes also fail, and out changes only after every check passes.
    if (at != size || b.count[kBindShot] == 0 || b.count[kBindPause] == 0) return false;
    out = b;
    return true;
}

const char* LogicalInputName(int input) {
    // TRANSLATORS: the six inputs in the controls dialog's list.
    static const char* const kNames[kLogicalInputCount] = {N_("ショット/決定"), N_("ポーズ/キャンセル"), N_("上"),
                                                           N_("下"), N_("左"), N_("右")};
    return input >= 0 && input < kLogicalInputCount ? kNames[input] : "";
}

std::string BoundKeyNames(const KeyBindings& b, int input, const char* separator) {
    std::string names;
    if (input < 0 || input >= kLogicalInputCount) return names;
    for (int i = 0; i < b.count[input]; ++i) {
        if (i > 0) names += separator;
        names += platform::KeyNumberName(b.keys[input][i]);
    }
    return names;
}

void PadRolesFromButtons(const uint8_t (&buttons)[16], uint8_t (&roles)[kPadRoleButtons]) {
    for (int b = 0; b < kPadRoleButtons; ++b)
        roles[b] = buttons[b] == kRoleShot || buttons[b] == kRolePause ? buttons[b] : kRoleNone;
    roles[0] = kRoleShot;   // south
    roles[7] = kRolePause;  // Start
}

bool ValidPadRoles(const uint8_t* bytes, size_t size) {
    if (size != kPadRoleButtons) return false;
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != kRoleNone && bytes[i] != kRoleShot && bytes[i] != kRolePause) return false;
    return true;
}
