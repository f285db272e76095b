// The dialogs with a pad alone (a handheld has no keyboard): the d-pad moves the focus and
// through an open list, the south button presses, the east button cancels, Start presses the
// default button, the shoulders step a list's entry or a slider or switch a check box off
// (left) and on (right).
#include <vector>

#include "platform/dialogs/dialog_internal.h"

namespace platform {

namespace {

// The pads the dialogs opened; SDL sends button events only for opened game controllers.
std::vector<SDL_GameController*> openPads;
bool padSubsystem = false;

void Key(Dialog::State& s, SDL_Keycode key) {
    SDL_KeyboardEvent e{};
    e.type = SDL_KEYDOWN;
    e.state = SDL_PRESSED;
    e.keysym.sym = key;
    HandleKeyDown(s, e);
}

void OpenPad(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (SDL_GameControllerFromInstanceID(id)) {
        // Already open here or in the game: one more reference keeps it ours too.
        for (SDL_GameController* pad : openPads)
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id) return;
    }
    if (SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex)) openPads.push_back(pad);
}

}  // namespace

void OpenDialogPads() {
    if (!padSubsystem) {
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
        padSubsystem = true;
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenPad(i);
}

void CloseDialogPads() {
    for (SDL_GameController* pad : openPads) SDL_GameControllerClose(pad);
    openPads.clear();
    if (padSubsystem) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    padSubsystem = false;
}

void NotePadDevice(const SDL_Event& e) {
    if (e.type == SDL_CONTROLLERDEVICEADDED && padSubsystem) OpenPad(e.cdevice.which);
    if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
        for (auto it = openPads.begin(); it != openPads.end(); ++it)
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
                SDL_GameControllerClose(*it);
                openPads.erase(it);
                break;
            }
    }
}

void HandlePadButton(Dialog::State& s, int button) {
    if (s.captureFor >= 0) {
        // Waiting for a key: only the east button means anything, giving up the wait.
        if (button == SDL_CONTROLLER_BUTTON_B) {
            s.capturedScancode = -1;
            s.Queue(s.captureFor, Notify::KeyCaptured);
            s.captureFor = -1;
        }
        return;
    }
    s.focusCues = true;
    if (s.openList >= 0 && !s.closeListRequested) {
        switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: Key(s, SDLK_UP); break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: Key(s, SDLK_DOWN); break;
        case SDL_CONTROLLER_BUTTON_A:
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_START: Key(s, SDLK_RETURN); break;
        default: break;
        }
        return;
    }
    ControlState* focused = s.focus < 0 ? nullptr : &s.controls[static_cast<size_t>(s.focus)];
    ControlKind kind = focused ? focused->resource.kind : ControlKind::Label;
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: s.MoveFocus(-1); break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: s.MoveFocus(1); break;
    case SDL_CONTROLLER_BUTTON_A:
        if (kind == ControlKind::DropDownList) Key(s, SDLK_F4);
        else if (kind == ControlKind::Slider) break;
        else if (focused) Key(s, SDLK_SPACE);
        else Key(s, SDLK_RETURN);
        break;
    case SDL_CONTROLLER_BUTTON_START: Key(s, SDLK_RETURN); break;
    case SDL_CONTROLLER_BUTTON_B: Key(s, SDLK_ESCAPE); break;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: {
        bool forward = button == SDL_CONTROLLER_BUTTON_RIGHTSHOULDER;
        if (kind == ControlKind::DropDownList) Key(s, forward ? SDLK_DOWN : SDLK_UP);
        else if (kind == ControlKind::Slider) Key(s, forward ? SDLK_RIGHT : SDLK_LEFT);
        else if (kind == ControlKind::AutoCheckBox && focused->checked != forward) Key(s, SDLK_SPACE);
        break;
    }
    default: break;
    }
}

}  // namespace platform
