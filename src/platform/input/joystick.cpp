/*
 * Reads game pads and joysticks through SDL into one JoystickState, whether SDL knows the device
 * as a mapped game controller or only as a raw joystick. JoystickSystem brings up SDL's joystick
 * side and is needed to open a Joystick; a Joystick must have its axis ranges set and be acquired
 * before Read fills anything, and Update refreshes the state Read samples. ScaleAxis maps SDL's
 * signed 16-bit axis travel onto an axis's range with a dead zone.
 */
#include "platform/input/joystick.h"

#include <SDL.h>

namespace platform {

namespace {

// Set by FailJoystickSystemStartForTesting; Start then returns null as on a failed SDL start.
bool failStart = false;

// A trigger counts as a button once pulled half way.
constexpr int16_t kTriggerPressed = 16384;

// Maps each pad slot of JoystickState::buttons to an SDL button; the static_assert keeps its
// length equal to kPadButtonCount. ReadPad takes the two trigger slots from the trigger axes, not
// from this table.
constexpr SDL_GameControllerButton kPadButtons[] = {
    SDL_CONTROLLER_BUTTON_A,         SDL_CONTROLLER_BUTTON_B,          SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,         SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_BACK,      SDL_CONTROLLER_BUTTON_START,      SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK, SDL_CONTROLLER_BUTTON_INVALID,   SDL_CONTROLLER_BUTTON_INVALID,
    SDL_CONTROLLER_BUTTON_GUIDE,     SDL_CONTROLLER_BUTTON_MISC1,      SDL_CONTROLLER_BUTTON_PADDLE1,
    SDL_CONTROLLER_BUTTON_PADDLE2,   SDL_CONTROLLER_BUTTON_PADDLE3,    SDL_CONTROLLER_BUTTON_PADDLE4,
};
static_assert(sizeof kPadButtons / sizeof kPadButtons[0] == kPadButtonCount);

}  // namespace

std::unique_ptr<JoystickSystem> JoystickSystem::Start() {
    if (failStart) return nullptr;
    // The game only reads while its window is active, and the headless runner has no window
    // focus at all, so the sticks must not be muted when SDL sees no focused window.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // The pad layouts come with the game controller side (and SDL_GAMECONTROLLERCONFIG).
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) return nullptr;
    return std::unique_ptr<JoystickSystem>(new JoystickSystem());
}

// Balances the SDL_InitSubSystem call in Start.
JoystickSystem::~JoystickSystem() { SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER); }

int JoystickSystem::DeviceCount() const {
    int count = SDL_NumJoysticks();
    // SDL reports an error as a negative count; it is read as no devices.
    return count < 0 ? 0 : count;
}

int32_t JoystickSystem::DeviceInstance(int deviceIndex) const { return SDL_JoystickGetDeviceInstanceID(deviceIndex); }

void JoystickSystem::Update() {
    // Both update the same devices; the controller side also keeps its mapped state.
    SDL_GameControllerUpdate();
}

int JoystickSystem::AddPadMappingsFromFile(const std::string& path) {
    return SDL_GameControllerAddMappingsFromFile(path.c_str());
}

Joystick::Joystick(SDL_Joystick* device, SDL_GameController* pad) : device_(device), pad_(pad) {
    instance_ = SDL_JoystickInstanceID(device);
    // A pad takes its name from its mapping; a null name becomes an empty string.
    const char* name = pad ? SDL_GameControllerName(pad) : SDL_JoystickName(device);
    name_ = name ? name : "";
}

std::unique_ptr<Joystick> Joystick::Open(const JoystickSystem&, int deviceIndex) {
    if (SDL_IsGameController(deviceIndex)) {
        SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
        if (pad) return std::unique_ptr<Joystick>(new Joystick(SDL_GameControllerGetJoystick(pad), pad));
        // A broken mapping still leaves the plain joystick.
    }
    SDL_Joystick* device = SDL_JoystickOpen(deviceIndex);
    if (!device) return nullptr;
    return std::unique_ptr<Joystick>(new Joystick(device, nullptr));
}

Joystick::~Joystick() {
    // A pad's joystick handle belongs to its controller, so only the controller is closed.
    if (pad_) SDL_GameControllerClose(pad_);
    else SDL_JoystickClose(device_);
}

// A mapped pad offers just the left stick, as axes X and Y.
int Joystick::AxisCount() const { return pad_ ? 2 : SDL_JoystickNumAxes(device_); }

bool Joystick::SetAxisRange(int axis, int32_t min, int32_t max) {
    // Only X and Y, only axes the device has, and min <= max; on false the setting is unchanged.
    // Until an axis is ranged, Read leaves it at JoystickState's default.
    if (axis < 0 || axis > kAxisY || axis >= AxisCount() || min > max) return false;
    axes_[axis].ranged = true;
    axes_[axis].min = min;
    axes_[axis].max = max;
    return true;
}

bool Joystick::SetDeadZone(int axis, uint32_t deadZone) {
    // The dead zone is in units of kDeadZoneScale; the full scale makes ScaleAxis always answer
    // the centre.
    if (axis < 0 || axis > kAxisY || axis >= AxisCount() || deadZone > kDeadZoneScale) return false;
    axes_[axis].deadZone = deadZone;
    return true;
}

bool Joystick::Attached() const { return SDL_JoystickGetAttached(device_) == SDL_TRUE; }

bool Joystick::Acquire() {
    // Read returns false until a call here has found the device attached.
    acquired_ = Attached();
    return acquired_;
}

void Joystick::Unacquire() { acquired_ = false; }

void Joystick::ReadPad(JoystickState& reading) const {
    SDL_GameController* pad = pad_;
    const SDL_GameControllerAxis stick[2] = {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY};
    const SDL_GameControllerButton back[2] = {SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_UP};
    const SDL_GameControllerButton forward[2] = {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_DOWN};
    int32_t* values[2] = {&reading.x, &reading.y};
    for (int axis = kAxisX; axis <= kAxisY; ++axis) {
        const AxisSetting& setting = axes_[axis];
        if (!setting.ranged) continue;
        // The d-pad is a full throw of the stick.
        if (SDL_GameControllerGetButton(pad, back[axis])) *values[axis] = setting.min;
        else if (SDL_GameControllerGetButton(pad, forward[axis])) *values[axis] = setting.max;
        else *values[axis] = ScaleAxis(SDL_GameControllerGetAxis(pad, stick[axis]), setting.min, setting.max, setting.deadZone);
    }
    for (int b = 0; b < kPadButtonCount; ++b) {
        bool down = false;
        if (b == kPadLeftTrigger) down = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT) >= kTriggerPressed;
        else if (b == kPadRightTrigger)
            down = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) >= kTriggerPressed;
        else down = SDL_GameControllerGetButton(pad, kPadButtons[b]) != 0;
        // 0x80 marks a pressed button; released slots keep the default of a fresh JoystickState.
        if (down) reading.buttons[b] = 0x80;
    }
}

bool Joystick::Read(JoystickState& state) {
    SDL_Joystick* device = device_;
    // On false the caller's state is left as it was; it is only assigned once a whole reading is
    // taken.
    if (!acquired_ || SDL_JoystickGetAttached(device) != SDL_TRUE) return false;
    JoystickState reading;
    if (pad_) {
        ReadPad(reading);
        state = reading;
        return true;
    }
    int32_t* values[2] = {&reading.x, &reading.y};
    int axisCount = SDL_JoystickNumAxes(device);
    for (int axis = kAxisX; axis <= kAxisY; ++axis) {
        const AxisSetting& setting = axes_[axis];
        // Raw axes 0 and 1 are X and Y; buttons past kJoystickButtons are not read.
        if (!setting.ranged || axis >= axisCount) continue;
        *values[axis] = ScaleAxis(SDL_JoystickGetAxis(device, axis), setting.min, setting.max, setting.deadZone);
    }
    int buttonCount = SDL_JoystickNumButtons(device);
    for (int button = 0; button < kJoystickButtons && button < buttonCount; ++button) {
        if (SDL_JoystickGetButton(device, button)) reading.buttons[button] = 0x80;
    }
    state = reading;
    return true;
}

int32_t ScaleAxis(int16_t raw, int32_t min, int32_t max, uint32_t deadZone) {
    // Worked in 64 bits so min + max and the products below cannot overflow. Example: range
    // -1000..1000 gives centre 0 and half 1000; with deadZone = kDeadZoneScale / 4, raw 16384
    // gives position - edge = kDeadZoneScale * 8192.25 and offset = 8192.25 * 1000 / 24575.25,
    // truncated to 333, while raw 32767 or -32768 gives exactly +1000 or -1000.
    int64_t centre = (static_cast<int64_t>(min) + max) / 2;
    int64_t half = (static_cast<int64_t>(max) - min) / 2;
    if (deadZone >= kDeadZoneScale) return static_cast<int32_t>(centre);
    // SDL's travel is one step longer on the negative side; each side counts as a full throw.
    int64_t magnitude = raw < 0 ? -static_cast<int64_t>(raw) : raw;
    int64_t full = raw < 0 ? 32768 : 32767;
    int64_t position = magnitude * kDeadZoneScale;  // in ten-thousandths of a full throw, times `full`
    int64_t edge = static_cast<int64_t>(deadZone) * full;
    // Inside the dead zone, raw 0 included, the result is the centre.
    if (position <= edge) return static_cast<int32_t>(centre);
    int64_t offset = (position - edge) * half / ((kDeadZoneScale - deadZone) * full);
    return static_cast<int32_t>(raw < 0 ? centre - offset : centre + offset);
}

void FailJoystickSystemStartForTesting(bool fail) { failStart = fail; }

}  // namespace platform
