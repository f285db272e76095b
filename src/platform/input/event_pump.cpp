/*
 * Turns SDL's event queue into the few window events the game reacts to, and pushes synthetic SDL
 * events so scripted runs feed keys and focus changes through that same queue. HotKeyOf and
 * KeycodeOf map between SDL key codes and HotKey in both directions, so a key pushed here comes
 * back out of PollWindowEvent as the same HotKey.
 */
#include "platform/input/event_pump.h"

#include <SDL.h>

namespace platform {

namespace {

HotKey HotKeyOf(SDL_Keycode key, Uint16 modifiers) {
    // Checked before the switch: Enter with either Alt, on the main keys or the keypad, is
    // AltEnter; Enter alone falls through to Other.
    if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (modifiers & KMOD_ALT)) return HotKey::AltEnter;
    switch (key) {
    case SDLK_F1: return HotKey::F1;
    case SDLK_F2: return HotKey::F2;
    case SDLK_F3: return HotKey::F3;
    case SDLK_F4: return HotKey::F4;
    default: return HotKey::Other;
    }
}

SDL_Keycode KeycodeOf(HotKey key) {
    switch (key) {
    case HotKey::F1: return SDLK_F1;
    case HotKey::F2: return SDLK_F2;
    case HotKey::F3: return SDLK_F3;
    case HotKey::F4: return SDLK_F4;
    case HotKey::AltEnter: return SDLK_RETURN;
    default: return SDLK_UNKNOWN;
    }
}

}  // namespace

// Returns true for every event taken, even those left as Other, so callers loop until false; the
// reset keeps no key or repeat flag from the previous event.
bool PollWindowEvent(WindowEvent& event) {
    SDL_Event e;
    if (!SDL_PollEvent(&e)) return false;
    event = WindowEvent{};
    switch (e.type) {
    case SDL_QUIT: event.kind = WindowEvent::Close; break;
    // Window events of any other subtype stay Other.
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) event.kind = WindowEvent::FocusGained;
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) event.kind = WindowEvent::FocusLost;
        else if (e.window.event == SDL_WINDOWEVENT_CLOSE) event.kind = WindowEvent::Close;
        else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) event.kind = WindowEvent::Minimized;
        else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED)
            event.kind = WindowEvent::DisplayChanged;
        break;
    case SDL_DISPLAYEVENT: event.kind = WindowEvent::DisplayChanged; break;
    case SDL_KEYDOWN:
        event.kind = WindowEvent::KeyDown;
        event.key = HotKeyOf(e.key.keysym.sym, e.key.keysym.mod);
        event.repeat = e.key.repeat != 0;
        break;
    case SDL_RENDER_DEVICE_RESET:
    case SDL_RENDER_TARGETS_RESET: event.kind = WindowEvent::DeviceReset; break;
    default: break;
    }
    return true;
}

void PushKeyDown(HotKey key, bool repeat) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = KeycodeOf(key);
    e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
    // Only AltEnter carries a modifier, so HotKeyOf sees Alt and maps the Return back to AltEnter.
    if (key == HotKey::AltEnter) e.key.keysym.mod = KMOD_LALT;
    SDL_PushEvent(&e);
}

}  // namespace platform

namespace platform {

void PushFocusChange(WindowEvent::Kind kind) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    // Any kind other than FocusGained and FocusLost is pushed as a minimize.
    e.window.event = kind == WindowEvent::FocusGained ? SDL_WINDOWEVENT_FOCUS_GAINED
                     : kind == WindowEvent::FocusLost ? SDL_WINDOWEVENT_FOCUS_LOST
                                                      : SDL_WINDOWEVENT_MINIMIZED;
    SDL_PushEvent(&e);
}

}  // namespace platform
