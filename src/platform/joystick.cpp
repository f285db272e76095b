/*
 * Puts SDL's joystick API behind two classes: JoystickSystem holds one SDL joystick subsystem
 * reference for its lifetime, and a Joystick opened by device index reads its first two axes and
 * up to 32 buttons into a JoystickState. An axis reports a value only after SetAxisRange, and
 * ScaleAxis maps SDL's raw value into that range using the dead zone from SetDeadZone. Reads need
 * Acquire and a device that is still attached.
 */
#include "platform/joystick.h"

#include <SDL.h>

namespace platform {

namespace {

bool failStart = false;

}  // namespace

std::unique_ptr<JoystickSystem> JoystickSystem::Start() {
    if (failStart) return nullptr;
    // The game only reads while its window is active, and the headless runner has no window
    // focus at all, so the sticks must not be muted when SDL sees no focused window.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Each successful Start takes one subsystem reference, and the destructor gives it back.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return nullptr;
    return std::unique_ptr<JoystickSystem>(new JoystickSystem());
}

JoystickSystem::~JoystickSystem() { SDL_QuitSubSystem(SDL_INIT_JOYSTICK); }

int JoystickSystem::DeviceCount() const {
    int count = SDL_NumJoysticks();
    // SDL reports an error as a negative count, which is reported here as no devices.
    return count < 0 ? 0 : count;
}

void JoystickSystem::Update() { SDL_JoystickUpdate(); }

std::unique_ptr<Joystick> Joystick::Open(const JoystickSystem&, int deviceIndex) {
    SDL_Joystick* device = SDL_JoystickOpen(deviceIndex);
    if (!device) return nullptr;
    return std::unique_ptr<Joystick>(new Joystick(device));
}

Joystick::~Joystick() { SDL_JoystickClose(device_); }

bool Joystick::SetAxisRange(int axis, int32_t min, int32_t max) {
    // Only X and Y are stored; refusing min > max keeps ScaleAxis's half from going negative.
    if (axis < 0 || axis > kAxisY || axis >= SDL_JoystickNumAxes(device_) || min > max) return false;
    axes_[axis].ranged = true;
    axes_[axis].min = min;
    axes_[axis].max = max;
    return true;
}

bool Joystick::SetDeadZone(int axis, uint32_t deadZone) {
    if (axis < 0 || axis > kAxisY || axis >= SDL_JoystickNumAxes(device_) || deadZone > kDeadZoneScale) {
        return false;
    }
    axes_[axis].deadZone = deadZone;
    return true;
}

bool Joystick::Acquire() {
    // Attachment is checked now; Read checks it again on every call.
    acquired_ = SDL_JoystickGetAttached(device_) == SDL_TRUE;
    return acquired_;
}

void Joystick::Unacquire() { acquired_ = false; }

bool Joystick::Read(JoystickState& state) {
    SDL_Joystick* device = device_;
    // The reading is built in a local and copied only on success, so a failed read leaves state as
    // it was.
    if (!acquired_ || SDL_JoystickGetAttached(device) != SDL_TRUE) return false;
    JoystickState reading;
    int32_t* values[2] = {&reading.x, &reading.y};
    int axisCount = SDL_JoystickNumAxes(device);
    for (int axis = kAxisX; axis <= kAxisY; ++axis) {
        const AxisSetting& setting = axes_[axis];
        // An axis with no range set stays at the default 0.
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

// Example: raw 16384, range 0..1000, dead zone 1000 gives centre 500 and half 500; position
// 163840000 is past edge 32767000, and offset = 131073000*500/(9000*32767) = 222, so the result is
// 722. A raw 32767 gives offset 500 and reads 1000.
int32_t ScaleAxis(int16_t raw, int32_t min, int32_t max, uint32_t deadZone) {
    int64_t centre = (static_cast<int64_t>(min) + max) / 2;
    int64_t half = (static_cast<int64_t>(max) - min) / 2;
    if (deadZone >= kDeadZoneScale) return static_cast<int32_t>(centre);
    // SDL's travel is one step longer on the negative side; each side counts as a full throw.
    int64_t magnitude = raw < 0 ? -static_cast<int64_t>(raw) : raw;
    int64_t full = raw < 0 ? 32768 : 32767;
    int64_t position = magnitude * kDeadZoneScale;  // in ten-thousandths of a full throw, times `full`
    int64_t edge = static_cast<int64_t>(deadZone) * full;
    if (position <= edge) return static_cast<int32_t>(centre);
    int64_t offset = (position - edge) * half / ((kDeadZoneScale - deadZone) * full);
    return static_cast<int32_t>(raw < 0 ? centre - offset : centre + offset);
}

void FailJoystickSystemStartForTesting(bool fail) { failStart = fail; }

}  // namespace platform
