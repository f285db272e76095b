// The dialog keyboard: Tab and the arrows move the focus, Enter presses the default button, Esc
// cancels, Space presses the focused control, letters press the control they are the mnemonic of.
#include <algorithm>
#include <cctype>

#include "platform/dialogs/dialog_internal.h"

namespace platform {

namespace {

// This is the slider step for Left and Right within the 0–100 range StepSlider clamps to. Home and
// End pass ±100 to reach an end.
constexpr int kSliderStep = 5;

ControlState* Focused(Dialog::State& s) {
    // focus must be -1 or a valid index into controls.
    return s.focus < 0 ? nullptr : &s.controls[static_cast<size_t>(s.focus)];
}

// Only auto check boxes toggle here; every other kind just queues Clicked. Disabled controls
// ignore the press.
void Press(Dialog::State& s, ControlState& c) {
    if (!c.enabled) return;
    if (c.resource.kind == ControlKind::AutoCheckBox) c.checked = !c.checked;
    s.Queue(c.resource.id, Notify::Clicked);
}

void StepSelection(Dialog::State& s, ControlState& c, int step) {
    int count = static_cast<int>(c.entries.size());
    if (count == 0) return;
    // With no selection, any step selects entry 0. Otherwise the step is clamped; for example,
    // selection 1 of 4 with End's step of 4 lands on 3. An unchanged selection queues nothing.
    int next = c.selection < 0 ? 0 : std::clamp(c.selection + step, 0, count - 1);
    if (next == c.selection) return;
    c.selection = next;
    s.Queue(c.resource.id, Notify::SelChange);
}

void PressEnter(Dialog::State& s) {
    ControlState* focused = Focused(s);
    // A focused push button takes Enter itself, ahead of the default button.
    if (focused && IsPushButton(focused->resource.kind)) {
        Press(s, *focused);
        return;
    }
    // Only the first default push button counts; without one, Enter does nothing.
    for (ControlState& c : s.controls)
        if (c.resource.kind == ControlKind::DefaultPushButton) {
            // A disabled default button makes Enter do nothing.
            if (c.enabled) s.Queue(c.resource.id, Notify::Clicked);
            return;
        }
}

void PressEscape(Dialog::State& s) {
    const ControlState* cancel = s.Find(kIdCancel);
    // Esc queues Cancel even when no control has that id; only a disabled Cancel control blocks
    // it.
    if (!cancel || cancel->enabled) s.Queue(kIdCancel, Notify::Clicked);
}

// Searches from the control after the focus, as the system does, so that repeated letters
// shared by several controls visit each of them.
bool PressMnemonic(Dialog::State& s, char key) {
    int n = static_cast<int>(s.controls.size());
    for (int k = 1; k <= n; ++k) {
        // Starting from -1 makes the search begin at index 0. With 4 controls and focus 2, it
        // checks 3, 0, 1, then 2. With no controls, the loop never runs, so there is no modulo by
        // zero.
        int index = ((s.focus < 0 ? -1 : s.focus) + k) % n;
        ControlState& c = s.controls[static_cast<size_t>(index)];
        if (ParseMnemonic(c.text).key != key || !c.enabled) continue;
        if (IsTabStop(c.resource.kind)) {
            s.focus = index;
            // Lists and sliders only take the focus; pressing them would mean nothing.
            if (c.resource.kind != ControlKind::DropDownList && c.resource.kind != ControlKind::Slider) Press(s, c);
        } else {
            // A label's mnemonic gives the focus to the control after it.
            s.focus = index;
            s.MoveFocus(1);
        }
        return true;
    }
    return false;
}

char LetterOf(SDL_Keycode key) {
    // SDL keycodes for letters and digits equal their lower-case ASCII, so they match
    // ParseMnemonic's lower-cased key even with Shift held.
    if ((key >= SDLK_a && key <= SDLK_z) || (key >= SDLK_0 && key <= SDLK_9)) return static_cast<char>(key);
    return 0;
}

void HandleOpenListKey(Dialog::State& s, const SDL_KeyboardEvent& key) {
    // openList must be a valid index while a list is open.
    ControlState& c = s.controls[static_cast<size_t>(s.openList)];
    switch (key.keysym.sym) {
    case SDLK_UP:
    case SDLK_LEFT:
        // Alt+Up closes the list, mirroring Alt+Down, which opens it.
        if (key.keysym.mod & KMOD_ALT) s.closeListRequested = true;
        else StepSelection(s, c, -1);
        break;
    case SDLK_DOWN:
    case SDLK_RIGHT: StepSelection(s, c, 1); break;
    case SDLK_HOME: StepSelection(s, c, -static_cast<int>(c.entries.size())); break;
    case SDLK_END: StepSelection(s, c, static_cast<int>(c.entries.size())); break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_ESCAPE:
    case SDLK_F4:
    // These keys only request closing; selection changes already made stay.
    case SDLK_TAB: s.closeListRequested = true; break;
    default: break;
    }
}

}  // namespace

void HandleKeyDown(Dialog::State& s, const SDL_KeyboardEvent& key) {
    // While a control waits for a key, the next non-repeat press, including Esc or Tab, is
    // captured and does nothing else.
    if (s.captureFor >= 0) {
        if (key.repeat) return;
        s.capturedScancode = key.keysym.scancode;
        s.Queue(s.captureFor, Notify::KeyCaptured);
        s.captureFor = -1;
        return;
    }
    s.focusCues = true;
    // After closing was requested, keys fall through to normal handling instead of the list.
    if (s.openList >= 0 && !s.closeListRequested) {
        HandleOpenListKey(s, key);
        return;
    }
    ControlState* focused = Focused(s);
    bool onList = focused && focused->resource.kind == ControlKind::DropDownList;
    bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
    bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    switch (key.keysym.sym) {
    case SDLK_TAB: s.MoveFocus(shift ? -1 : 1); return;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: PressEnter(s); return;
    case SDLK_ESCAPE: PressEscape(s); return;
    case SDLK_SPACE:
        // Repeats are ignored, so holding Space presses once.
        if (focused && !onList && focused->resource.kind != ControlKind::Slider && !key.repeat) Press(s, *focused);
        return;
    case SDLK_F4:
        // F4 only opens here; an open list's F4 is handled by HandleOpenListKey.
        if (onList) {
            s.openList = s.focus;
            s.openListRequested = true;
        }
        return;
    case SDLK_LEFT:
    case SDLK_RIGHT:
    case SDLK_HOME:
    case SDLK_END:
        if (focused && focused->resource.kind == ControlKind::Slider) {
            const SDL_Keycode k = key.keysym.sym;
            s.StepSlider(*focused, k == SDLK_LEFT ? -kSliderStep : k == SDLK_RIGHT ? kSliderStep : k == SDLK_HOME ? -100 : 100);
            return;
        }
        // On other controls, Home and End do nothing instead of moving the focus.
        if (key.keysym.sym == SDLK_HOME || key.keysym.sym == SDLK_END) {
            // A closed list goes to its first or last entry.
            if (onList) StepSelection(s, *focused, (key.keysym.sym == SDLK_HOME ? -1 : 1) * static_cast<int>(focused->entries.size()));
            return;
        }
        // Only non-slider Left and Right get here, and they act like Up and Down.
        [[fallthrough]];
    case SDLK_UP:
    case SDLK_DOWN: {
        bool back = key.keysym.sym == SDLK_UP || key.keysym.sym == SDLK_LEFT;
        // Alt+Down or Alt+Right opens the focused list.
        if (onList && alt && !back) {
            s.openList = s.focus;
            s.openListRequested = true;
        } else if (onList) {
            StepSelection(s, *focused, back ? -1 : 1);
        } else {
            s.MoveFocus(back ? -1 : 1);
        }
        return;
    }
    default: break;
    }
    char letter = LetterOf(key.keysym.sym);
    // Plain letters are mnemonics too, except on a list, which keeps its letters.
    if (letter && !ctrl && (alt || !onList)) PressMnemonic(s, letter);
}

}  // namespace platform
