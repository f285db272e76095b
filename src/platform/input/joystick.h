#pragma once
#include <cstdint>
#include <memory>
#include <string>

struct _SDL_Joystick;
struct _SDL_GameController;

namespace platform {

inline constexpr int kJoystickButtons = 32;
inline constexpr int kAxisX = 0;
inline constexpr int kAxisY = 1;
// Dead zones are given in ten-thousandths of an axis's travel from the centre.
inline constexpr uint32_t kDeadZoneScale = 10000;

// A pad SDL has a mapping for reports its buttons in this order (index = button number - 1), so
// that the button roles apply to pads of any make alike.
enum PadButtonIndex : int {
    kPadSouth,
    kPadEast,
    kPadWest,
    kPadNorth,
    kPadLeftShoulder,
    kPadRightShoulder,
    kPadBack,
    kPadStart,
    kPadLeftStick,
    kPadRightStick,
    kPadLeftTrigger,
    kPadRightTrigger,
    kPadGuide,
    kPadMisc,
    kPadPaddle1,
    kPadPaddle2,
    kPadPaddle3,
    kPadPaddle4,
    kPadButtonCount
};

// One reading of a joystick: the X and Y axes in the range set on them (0 while no range is set),
// and the buttons, bit 7 set = down. A pad's X and Y are its left stick, or the d-pad's full
// throw while the d-pad is held.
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
    // The device's number for its whole life (never used again), -1 for a bad index.
    int32_t DeviceInstance(int deviceIndex) const;
    // Takes in the devices' newest values and notices devices plugged in or pulled out; reads
    // after it see them.
    void Update();
    // Pad layouts from a file in SDL's gamecontrollerdb.txt format; the number taken, -1 when the
    // file cannot be read.
    int AddPadMappingsFromFile(const std::string& path);

private:
    JoystickSystem() = default;
};

class Joystick {
public:
    // Null when the device cannot be opened. A device SDL knows the layout of opens as a pad.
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

    bool IsPad() const { return pad_ != nullptr; }
    bool Attached() const;
    int32_t Instance() const { return instance_; }
    const std::string& Name() const { return name_; }

private:
    struct AxisSetting {
        bool ranged = false;
        int32_t min = 0;
        int32_t max = 0;
        uint32_t deadZone = 0;
    };
    Joystick(_SDL_Joystick* device, _SDL_GameController* pad);
    int AxisCount() const;
    void ReadPad(JoystickState& reading) const;
    _SDL_Joystick* device_;
    _SDL_GameController* pad_;
    int32_t instance_ = -1;
    std::string name_;
    bool acquired_ = false;
    AxisSetting axes_[2];
};

// A raw axis value (-32768..32767) in the range min..max: positions within the dead zone around
// the centre read as the centre, the rest of the travel is spread over the whole range.
int32_t ScaleAxis(int16_t raw, int32_t min, int32_t max, uint32_t deadZone);

// Tests: JoystickSystem::Start fails while this is set.
void FailJoystickSystemStartForTesting(bool fail);

}  // namespace platform
