#pragma once
#include <cstdint>
#include <memory>

struct _SDL_Joystick;

namespace platform {

inline constexpr int kJoystickButtons = 32;
inline constexpr int kAxisX = 0;
inline constexpr int kAxisY = 1;
// Dead zones are given in ten-thousandths of an axis's travel from the centre.
inline constexpr uint32_t kDeadZoneScale = 10000;

// One reading of a joystick: the X and Y axes in the range set on them (0 while no range is set),
// and the buttons, bit 7 set = down.
struct JoystickState {
    int32_t x = 0;
    int32_t y = 0;
    uint8_t buttons[kJoystickButtons] = {};
};

// The joystick side of the input system; joysticks can only be opened while it runs.
class JoystickSystem {
public:
    // Null when joysticks cannot be used at all.
    static std::unique_ptr<JoystickSystem> Start();
    ~JoystickSystem();
    JoystickSystem(const JoystickSystem&) = delete;
    JoystickSystem& operator=(const JoystickSystem&) = delete;

    // Devices attached now, numbered 0..count-1 for Joystick::Open.
    int DeviceCount() const;
    // Takes in the devices' newest values; reads after it see them.
    void Update();

private:
    JoystickSystem() = default;
};

class Joystick {
public:
    // Null when the device cannot be opened.
    static std::unique_ptr<Joystick> Open(const JoystickSystem& system, int deviceIndex);
    ~Joystick();
    Joystick(const Joystick&) = delete;
    Joystick& operator=(const Joystick&) = delete;

    // Both fail for an axis the device does not have.
    bool SetAxisRange(int axis, int32_t min, int32_t max);
    bool SetDeadZone(int axis, uint32_t deadZone);
    // False when the device has gone.
    bool Acquire();
    void Unacquire();
    // Fails (state untouched) while not acquired or after the device has gone.
    bool Read(JoystickState& state);

private:
    struct AxisSetting {
        bool ranged = false;
        int32_t min = 0;
        int32_t max = 0;
        uint32_t deadZone = 0;
    };
    explicit Joystick(_SDL_Joystick* device) : device_(device) {}
    _SDL_Joystick* device_;
    bool acquired_ = false;
    AxisSetting axes_[2];
};

// A raw axis value (-32768..32767) in the range min..max: positions within the dead zone around
// the centre read as the centre, the rest of the travel is spread over the whole range.
int32_t ScaleAxis(int16_t raw, int32_t min, int32_t max, uint32_t deadZone);

// Tests: JoystickSystem::Start fails while this is set.
void FailJoystickSystemStartForTesting(bool fail);

}  // namespace platform
