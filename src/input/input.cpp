#include "input/input.h"

#include <memory>

#include "services/debug_log.h"
#include "services/key_bindings.h"
#include "services/settings.h"
#include "platform/input/joystick.h"
#include "platform/input/keyboard.h"
#include "platform/system/registry_store.h"
#include "platform/system/system_info.h"

namespace {

// Key numbers of the keyboard table.
constexpr uint8_t DIK_RETURN = 0x1C;
constexpr uint8_t DIK_LCONTROL = 0x1D;
constexpr uint8_t DIK_LSHIFT = 0x2A;
constexpr uint8_t DIK_RSHIFT = 0x36;
constexpr uint8_t DIK_NUMPAD7 = 0x47;
constexpr uint8_t DIK_NUMPAD9 = 0x49;
constexpr uint8_t DIK_NUMPAD4 = 0x4B;
constexpr uint8_t DIK_NUMPAD6 = 0x4D;
constexpr uint8_t DIK_NUMPAD1 = 0x4F;
constexpr uint8_t DIK_NUMPADENTER = 0x9C;
constexpr uint8_t DIK_RCONTROL = 0x9D;

constexpr int kMaxJoysticks = 16;
constexpr int kRoleButtons = 16;
constexpr int32_t kAxisMin = -1000;
constexpr int32_t kAxisMax = 1000;
constexpr uint32_t kAxisDeadZone = 100;  // 1 % of the travel
constexpr int32_t kStickThreshold = 200;

constexpr uint8_t DIK_LALT = 0x38;
constexpr uint8_t DIK_RALT = 0xB8;

// The input's place in the player's key lists.
int BindingOf(uint8_t code) {
    switch (code) {
        case INPUT_SHOT: return kBindShot;
        case INPUT_PAUSE: return kBindPause;
        case INPUT_UP: return kBindUp;
        case INPUT_DOWN: return kBindDown;
        case INPUT_LEFT: return kBindLeft;
        case INPUT_RIGHT: return kBindRight;
        default: return -1;
    }
}

// The keypad digits, which the keyboard-only mode honours only while Num Lock is on.
bool IsKeypadDigit(uint8_t key) {
    return (key >= DIK_NUMPAD7 && key <= DIK_NUMPAD9) || (key >= DIK_NUMPAD4 && key <= DIK_NUMPAD6) ||
           (key >= DIK_NUMPAD1 && key <= 0x53);
}

uint8_t keyState[platform::kKeyTableSize];
bool joyButton[kRoleButtons];
int32_t joyX;
int32_t joyY;

std::unique_ptr<platform::JoystickSystem> directInput;
std::unique_ptr<platform::Keyboard> keyboardDevice;
std::unique_ptr<platform::Joystick> joysticks[kMaxJoysticks];
int16_t joystickCount;
// Pads and plain joysticks keep their slot while attached; a pulled-out one leaves a hole that
// the next one plugged in fills. Devices that could not be set up are not tried again.
constexpr int kRefusedMemory = 32;
int32_t refusedDevices[kRefusedMemory];
int refusedCount;
// A pad or joystick went away in the last poll.
bool padPulledOut;
uint8_t padRoles[kPadRoleButtons];
// Enter pressed with Alt switches the screen; it stays no press at all until it is let go,
// even when Alt is let go first.
bool enterWithAlt;
// The fixed roles of a pad's standard layout, besides the roles its button numbers get.
bool padShotHeld;
bool padPauseHeld;
platform::Window* inputWindow;
// Chosen by InitInput for the run; reading before InitInput sees nothing held.
bool keyboardOnly;

void ClearPolledState() {
    for (uint8_t& key : keyState) key = 0;
    for (bool& button : joyButton) button = false;
    joyX = 0;
    joyY = 0;
    padShotHeld = false;
    padPauseHeld = false;
    padPulledOut = false;
    enterWithAlt = false;
    refusedCount = 0;
}

// Opens one joystick with the stick range and dead zone the game expects; null when any step fails.
std::unique_ptr<platform::Joystick> SetUpJoystick(int deviceIndex) {
    std::unique_ptr<platform::Joystick> joystick = platform::Joystick::Open(*directInput, deviceIndex);
    if (!joystick) return nullptr;
    if (!joystick->SetAxisRange(platform::kAxisX, kAxisMin, kAxisMax)) return nullptr;
    if (!joystick->SetAxisRange(platform::kAxisY, kAxisMin, kAxisMax)) return nullptr;
    if (!joystick->SetDeadZone(platform::kAxisX, kAxisDeadZone)) return nullptr;
    if (!joystick->SetDeadZone(platform::kAxisY, kAxisDeadZone)) return nullptr;
    return joystick;
}

bool Known(int32_t instance) {
    for (int i = 0; i < joystickCount; ++i)
        if (joysticks[i] && joysticks[i]->Instance() == instance) return true;
    for (int i = 0; i < refusedCount && i < kRefusedMemory; ++i)
        if (refusedDevices[i] == instance) return true;
    return false;
}

// Takes in the devices plugged in since the last look, up to 16 at a time in all.
void TakeNewDevices() {
    bool taken = false;
    int devices = directInput->DeviceCount();
    for (int index = 0; index < devices; ++index) {
        int32_t instance = directInput->DeviceInstance(index);
        if (instance < 0 || Known(instance)) continue;
        int slot = 0;
        while (slot < joystickCount && joysticks[slot]) ++slot;
        if (slot >= kMaxJoysticks) break;
        std::unique_ptr<platform::Joystick> joystick = SetUpJoystick(index);
        if (!joystick) {
            refusedDevices[refusedCount++ % kRefusedMemory] = instance;
            continue;
        }
        DebugLogF(joystick->IsPad() ? "ゲームパッドが接続されました：%s" : "ジョイスティックが接続されました：%s",
                  joystick->Name().c_str());
        joystick->Acquire();
        joysticks[slot] = std::move(joystick);
        if (slot == joystickCount) ++joystickCount;
        taken = true;
    }
    // A device opened just now reads as released until SDL has looked at it once.
    if (taken) directInput->Update();
}

void DropPulledOut() {
    for (int i = 0; i < joystickCount; ++i) {
        if (!joysticks[i] || joysticks[i]->Attached()) continue;
        DebugLogF(joysticks[i]->IsPad() ? "ゲームパッドが外されました：%s" : "ジョイスティックが外されました：%s",
                  joysticks[i]->Name().c_str());
        joysticks[i].reset();
        padPulledOut = true;
    }
    while (joystickCount > 0 && !joysticks[joystickCount - 1]) --joystickCount;
}

bool ReadJoystick(platform::Joystick& joystick, platform::JoystickState& state) {
    if (joystick.Read(state)) return true;
    if (joystick.Acquire() && joystick.Read(state)) return true;
    return joystick.Acquire() && joystick.Read(state);
}

void Poll() {
    if (keyboardDevice && !keyboardDevice->Read(keyState)) {
        // Lost input: take the keyboard again; a failed read keeps the previous state.
        if (keyboardDevice->Acquire()) keyboardDevice->Read(keyState);
    }
    const bool enterDown = (keyState[DIK_RETURN] | keyState[DIK_NUMPADENTER]) & platform::kKeyDownBit;
    if (!enterDown) enterWithAlt = false;
    else if ((keyState[DIK_LALT] | keyState[DIK_RALT]) & platform::kKeyDownBit) enterWithAlt = true;
    if (enterWithAlt) keyState[DIK_RETURN] = keyState[DIK_NUMPADENTER] = 0;
    for (bool& button : joyButton) button = false;
    joyX = 0;
    joyY = 0;
    padShotHeld = false;
    padPauseHeld = false;
    padPulledOut = false;
    CurrentPadRoles(padRoles);
    if (directInput) {
        directInput->Update();
        DropPulledOut();
        TakeNewDevices();
    }
    for (int i = 0; i < joystickCount; ++i) {
        if (!joysticks[i]) continue;
        platform::JoystickState state;
        ReadJoystick(*joysticks[i], state);
        // The stick pushed furthest wins each axis; on a tie the earlier joystick keeps it.
        if ((state.x < 0 ? -state.x : state.x) > (joyX < 0 ? -joyX : joyX)) joyX = state.x;
        if ((state.y < 0 ? -state.y : state.y) > (joyY < 0 ? -joyY : joyY)) joyY = state.y;
        // A pad's buttons act by the roles of their names alone; plain joysticks by number.
        if (joysticks[i]->IsPad()) {
            for (int b = 0; b < kPadRoleButtons; ++b) {
                if (!(state.buttons[b] & 0x80)) continue;
                padShotHeld |= padRoles[b] == kRoleShot;
                padPauseHeld |= padRoles[b] == kRolePause;
            }
            continue;
        }
        for (int b = 0; b < kRoleButtons; ++b) {
            if (state.buttons[b] & 0x80) joyButton[b] = true;
        }
    }
}

bool AnyButtonWithRole(uint8_t role) {
    for (int b = 0; b < kRoleButtons; ++b) {
        if (joyButton[b] && Settings.Buttons[b] == role) return true;
    }
    return false;
}

// Keyboard-only mode reads keys as the system's virtual keys: Enter is either Enter key, Shift
// and Ctrl either of their keys, and Enter pressed with Alt is the screen switch.
bool KeyDownNow(uint8_t key) {
    switch (key) {
    case DIK_RETURN:
    case DIK_NUMPADENTER: {
        const bool down = platform::KeyDown(DIK_RETURN) || platform::KeyDown(DIK_NUMPADENTER);
        if (!down) enterWithAlt = false;
        else if (platform::KeyDown(DIK_LALT) || platform::KeyDown(DIK_RALT)) enterWithAlt = true;
        return down && !enterWithAlt;
    }
    case DIK_LSHIFT:
    case DIK_RSHIFT: return platform::KeyDown(DIK_LSHIFT) || platform::KeyDown(DIK_RSHIFT);
    case DIK_LCONTROL:
    case DIK_RCONTROL: return platform::KeyDown(DIK_LCONTROL) || platform::KeyDown(DIK_RCONTROL);
    default: return platform::KeyDown(key);
    }
}

bool KeyHeld(uint8_t key) {
    if (!keyboardOnly) return (keyState[key] & 0x80) != 0;
    if (IsKeypadDigit(key) && !platform::NumLockOn()) return false;
    return KeyDownNow(key);
}

}  // namespace

int32_t InitInput(platform::Window& window) {
    inputWindow = &window;
    ClearPolledState();
    if (Settings.NoDirectInput) {
        keyboardOnly = true;
        DebugLog("キーボードのみ使用モードです");
        return 0;
    }
    keyboardOnly = false;
    DebugLog("DirectInputオブジェクト作成");
    directInput = platform::JoystickSystem::Start();
    if (!directInput) {
        DebugLog("DirectInputオブジェクト作成に失敗。キーボードモードで再起動");
        Settings.NoDirectInput = 1;
        keyboardOnly = true;
        return 0;
    }
    DebugLog("DirectInputデバイス作成");
    keyboardDevice = platform::Keyboard::Open();
    if (!keyboardDevice) {
        DebugLog("DirectInputデバイス作成に失敗。キーボードモードで再起動");
        Settings.NoDirectInput = 1;
        keyboardOnly = true;
        // Nothing of the device side is used in keyboard-only mode.
        directInput.reset();
        return 0;
    }
    DebugLog("DirectInputモード設定");
    keyboardDevice->Acquire();
    // Pad layouts the player added beside the settings.
    std::string mappings = platform::FolderOf(platform::RegistryDatabasePath()) + "/gamecontrollerdb.txt";
    if (int added = directInput->AddPadMappingsFromFile(mappings); added > 0)
        DebugLogF("ゲームパッドの定義を読み込みました：%s (%d件)", mappings.c_str(), added);
    DebugLog("ジョイスティックデバイスの検索中...");
    int devices = directInput->DeviceCount();
    for (int index = 0; index < devices && joystickCount < kMaxJoysticks; ++index) {
        std::unique_ptr<platform::Joystick> joystick = SetUpJoystick(index);
        if (joystick) joysticks[joystickCount++] = std::move(joystick);
        else if (int32_t instance = directInput->DeviceInstance(index); instance >= 0)
            refusedDevices[refusedCount++ % kRefusedMemory] = instance;
    }
    for (int i = 0; i < joystickCount; ++i) {
        DebugLog("ジョイスティックデバイスを有効化しています");
        if (joysticks[i]->IsPad()) DebugLogF("ゲームパッド：%s", joysticks[i]->Name().c_str());
        joysticks[i]->Acquire();
    }
    DebugLog("完了");
    return 0;
}

void ReleaseInput() {
    DebugLog("DirectInputデバイスを開放しています...");
    if (!keyboardOnly) {
        if (keyboardDevice) {
            DebugLog("キーボードデバイスを初期化中...");
            keyboardDevice->Unacquire();
            keyboardDevice.reset();
        }
        DebugLog("ジョイスティックデバイスを初期化中...");
        for (std::unique_ptr<platform::Joystick>& joystick : joysticks) {
            if (!joystick) continue;
            joystick->Unacquire();
            joystick.reset();
        }
        joystickCount = 0;
        if (directInput) {
            DebugLog("DirectInputを開放中...");
            directInput.reset();
        }
    }
    DebugLog("完了");
    ClearPolledState();
    keyboardOnly = false;
    inputWindow = nullptr;
}

bool InputQuery(uint8_t code) {
    if (code == INPUT_POLL) {
        if (!keyboardOnly) Poll();
        return false;
    }
    const int binding = BindingOf(code);
    if (binding < 0) return false;
    const KeyBindings& keys = Settings.Keys;
    for (int i = 0; i < keys.count[binding] && i < kMaxKeysPerInput; ++i) {
        if (KeyHeld(keys.keys[binding][i])) return true;
    }
    if (keyboardOnly) return false;
    switch (code) {
        case INPUT_SHOT: return padShotHeld || AnyButtonWithRole(kRoleShot);
        case INPUT_PAUSE: return padPauseHeld || AnyButtonWithRole(kRolePause);
        case INPUT_UP: return joyY < -kStickThreshold;
        case INPUT_DOWN: return joyY > kStickThreshold;
        case INPUT_LEFT: return joyX < -kStickThreshold;
        case INPUT_RIGHT: return joyX > kStickThreshold;
        default: return false;
    }
}

bool PadPulledOutAtLastPoll() { return padPulledOut; }

bool CtrlKeyHeld() { return platform::KeyDown(DIK_LCONTROL) || platform::KeyDown(DIK_RCONTROL); }
