/*
 * Turns a text input script into a list of per-frame steps and plays them back. ParseInputScript
 * builds the list, and ApplyInputScript, called once per frame with a cursor the caller keeps,
 * applies every step whose frame has been reached. Keys go through the keyboard module's scripted
 * state, hot keys and focus changes are pushed as events, and pads are SDL virtual joysticks that
 * this file plugs in, drives and pulls out. File-level state (hot keys held at the last step, the
 * scripted pad list, whether this file started SDL's joystick subsystem) lasts between calls, and
 * ReleaseScriptedPads takes the pads down again.
 */
#include "platform/input/scripted_input.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/input/event_pump.h"
#include "platform/input/keyboard.h"

namespace platform {

namespace {

// Per scancode, 1 when the key was held at the last applied step. Only hot-key scancodes and the
// two Enter keys are recorded, so a hot key held across several steps is pushed once, when it
// first becomes held.
uint8_t heldHotKeys[SDL_NUM_SCANCODES];

// Pads plugged in by the script (virtual devices), the last plugged in last.
std::vector<SDL_Joystick*> scriptedPads;
// True while this file holds its own joystick and game controller subsystem reference, taken at
// the first plug-in and given back in ReleaseScriptedPads.
bool padSubsystem = false;
// Only ever grows, so each virtual pad gets a new name even after earlier ones are pulled out.
int padsMade = 0;

// A script word (lower case, after "pad_") and the SDL game controller button or axis number it
// stands for.
struct PadName {
    const char* name;
    int button;
};
// The compass names are second names for the same four face buttons as the letters.
constexpr PadName kPadButtons[] = {
    {"a", SDL_CONTROLLER_BUTTON_A},
    {"south", SDL_CONTROLLER_BUTTON_A},
    {"b", SDL_CONTROLLER_BUTTON_B},
    {"east", SDL_CONTROLLER_BUTTON_B},
    {"x", SDL_CONTROLLER_BUTTON_X},
    {"west", SDL_CONTROLLER_BUTTON_X},
    {"y", SDL_CONTROLLER_BUTTON_Y},
    {"north", SDL_CONTROLLER_BUTTON_Y},
    {"back", SDL_CONTROLLER_BUTTON_BACK},
    {"start", SDL_CONTROLLER_BUTTON_START},
    {"guide", SDL_CONTROLLER_BUTTON_GUIDE},
    {"leftshoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
    {"rightshoulder", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
    {"leftstick", SDL_CONTROLLER_BUTTON_LEFTSTICK},
    {"rightstick", SDL_CONTROLLER_BUTTON_RIGHTSTICK},
    {"up", SDL_CONTROLLER_BUTTON_DPAD_UP},
    {"down", SDL_CONTROLLER_BUTTON_DPAD_DOWN},
    {"left", SDL_CONTROLLER_BUTTON_DPAD_LEFT},
    {"right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
};
constexpr PadName kPadAxes[] = {
    {"leftx", SDL_CONTROLLER_AXIS_LEFTX},
    {"lefty", SDL_CONTROLLER_AXIS_LEFTY},
    {"rightx", SDL_CONTROLLER_AXIS_RIGHTX},
    {"righty", SDL_CONTROLLER_AXIS_RIGHTY},
    {"lefttrigger", SDL_CONTROLLER_AXIS_TRIGGERLEFT},
    {"righttrigger", SDL_CONTROLLER_AXIS_TRIGGERRIGHT},
};
constexpr const char kPadPrefix[] = "pad_";

// Passing the char as unsigned char keeps std::tolower defined for bytes above 127.
std::string Lower(std::string text) {
    for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

// "Pad_..." words; false with `error` set for a bad one, false without for a word that is no
// pad word at all.
bool ParsePadWord(const std::string& word, InputScriptStep& step, std::string& error) {
    // Words match regardless of case. The non-pad words "+pad", "-pad", "+focus", "-focus" and
    // "minimize" are handled here too, each returning true through the comma operator, so they
    // never reach the key-name lookup.
    std::string lower = Lower(word);
    if (lower == "+pad") return ++step.padsIn, true;
    if (lower == "-pad") return ++step.padsOut, true;
    if (lower == "-focus") return step.focus.push_back(-1), true;
    if (lower == "+focus") return step.focus.push_back(1), true;
    if (lower == "minimize") return step.focus.push_back(-2), true;
    // No prefix: false with error left empty, which tells the caller to try the word as a key
    // name.
    if (lower.rfind(kPadPrefix, 0) != 0) return false;
    // sizeof counts the terminating null, hence the -1 to skip just the four prefix characters.
    std::string name = lower.substr(sizeof kPadPrefix - 1);
    size_t equals = name.find('=');
    if (equals == std::string::npos) {
        for (const PadName& b : kPadButtons)
            if (name == b.name) return step.padButtons.push_back(b.button), true;
        error = "unknown pad button \"" + word + "\"";
        return false;
    }
    std::string value = name.substr(equals + 1);
    name.erase(equals);
    char* end = nullptr;
    // strtol stops at the first character that is not a digit, so the checks below reject an empty
    // value or anything left over: "Pad_LeftX=-1000" passes, "Pad_LeftX=5x" fails because end
    // points at 'x', and "Pad_LeftTrigger=-5" fails because triggers start at 0.
    long number = std::strtol(value.c_str(), &end, 10);
    for (const PadName& a : kPadAxes) {
        if (name != a.name) continue;
        bool trigger = a.button == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a.button == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
        if (value.empty() || *end != '\0' || number > 1000 || number < (trigger ? 0 : -1000)) {
            error = "pad axis value out of range in \"" + word + "\"";
            return false;
        }
        step.padAxes.push_back({a.button, static_cast<int>(number)});
        return true;
    }
    error = "unknown pad axis \"" + word + "\"";
    return false;
}

// When SDL no longer reports the joystick subsystem, the stored handles no longer refer to open
// devices; dropping them keeps PullPadOut from closing them a second time.
void ForgetPadsAfterShutDown() {
    // SDL_Quit closed them along with everything else.
    if (!SDL_WasInit(SDL_INIT_JOYSTICK)) {
        scriptedPads.clear();
        padSubsystem = false;
    }
}

// If the subsystem cannot start or the pad cannot be attached, scriptedPads is left as it was, so
// later steps drive the pad plugged in before, or none. A device that attaches but cannot be
// opened is detached again instead of being left attached.
void PlugPadIn() {
    if (!padSubsystem) {
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) return;
        padSubsystem = true;
    }
    std::string name = "Scripted Pad " + std::to_string(++padsMade);
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = name.c_str();
    int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) return;
    if (SDL_Joystick* pad = SDL_JoystickOpen(index)) scriptedPads.push_back(pad);
    else SDL_JoystickDetachVirtual(index);
}

// Takes the newest pad out. SDL_JoystickDetachVirtual wants a device index, so the index is found
// by matching instance IDs before the handle is closed. An empty list does nothing.
void PullPadOut() {
    if (scriptedPads.empty()) return;
    SDL_Joystick* pad = scriptedPads.back();
    scriptedPads.pop_back();
    SDL_JoystickID id = SDL_JoystickInstanceID(pad);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    SDL_JoystickClose(pad);
}

// Maps script units to SDL's raw range using each side's own full throw: -1000 gives -32768, 1000
// gives 32767, and 500 gives 500*32767/1000 = 16383 after truncation.
int16_t RawAxis(int value) {
    return static_cast<int16_t>(value < 0 ? value * 32768 / 1000 : value * 32767 / 1000);
}

// Every button and axis is written on each step, so any that the step does not name goes back to
// released or centred. An axis named twice takes its last value.
void SetPadState(const InputScriptStep& step) {
    if (scriptedPads.empty()) return;
    SDL_Joystick* pad = scriptedPads.back();
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
        bool down = std::find(step.padButtons.begin(), step.padButtons.end(), b) != step.padButtons.end();
        SDL_JoystickSetVirtualButton(pad, b, down ? SDL_PRESSED : SDL_RELEASED);
    }
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) {
        int value = 0;
        for (const ScriptedPadAxis& set : step.padAxes)
            if (set.axis == a) value = set.value;
        bool trigger = a == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
        // A released trigger rests at the low end of SDL's travel, which reads as 0.
        SDL_JoystickSetVirtualAxis(pad, a, trigger && value == 0 ? 0 : RawAxis(value));
    }
}

// Only F1 to F4 map to hot keys; Alt+Enter is recognised separately in ApplyInputScript.
HotKey HotKeyOf(int scancode) {
    switch (scancode) {
    case SDL_SCANCODE_F1: return HotKey::F1;
    case SDL_SCANCODE_F2: return HotKey::F2;
    case SDL_SCANCODE_F3: return HotKey::F3;
    case SDL_SCANCODE_F4: return HotKey::F4;
    default: return HotKey::None;
    }
}

}  // namespace

// Text after '#' is dropped and empty lines are skipped; the first word of any other line is the
// frame number. The script is cleared first, so on failure it keeps the steps parsed before the
// bad line.
bool ParseInputScript(const std::string& text, InputScript& script, std::string& error) {
    script.steps.clear();
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string word;
        if (!(words >> word)) continue;
        InputScriptStep step;
        char* end = nullptr;
        step.frame = std::strtoull(word.c_str(), &end, 10);
        if (*end != '\0') {
            error = "line " + std::to_string(lineNumber) + ": frame number expected, got \"" + word + "\"";
            return false;
        }
        while (words >> word) {
            // A lone "-" lets a line name no keys at all, which releases everything from that
            // frame on.
            if (word == "-") continue;
            std::string padError;
            if (ParsePadWord(word, step, padError)) continue;
            if (!padError.empty()) {
                error = "line " + std::to_string(lineNumber) + ": " + padError;
                return false;
            }
            int code = ScancodeFromKeyName(word);
            if (code < 0) {
                error = "line " + std::to_string(lineNumber) + ": unknown key \"" + word + "\"";
                return false;
            }
            step.scancodes.push_back(code);
        }
        // Equal frame numbers are allowed; only a smaller one than the previous line's is refused.
        if (!script.steps.empty() && step.frame < script.steps.back().frame) {
            error = "line " + std::to_string(lineNumber) + ": frames must not go backwards";
            return false;
        }
        script.steps.push_back(std::move(step));
    }
    return true;
}

// The whole file is read into memory and parsed as one string, so it gets the same line handling
// as ParseInputScript's direct callers.
bool LoadInputScript(const std::string& path, InputScript& script, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return ParseInputScript(text.str(), script, error);
}

// Every step with frame <= frame is applied in order, so steps for frames that were passed over
// all take effect on the next call, and the last one's keys are what end up held. Each step
// replaces the held keys entirely.
void ApplyInputScript(const InputScript& script, uint64_t frame, uint64_t& cursor) {
    // Scripted runs never see the real keyboard, even before their first step; Num Lock is on
    // so that the keypad's digits act in the keyboard-only mode too.
    if (!KeyboardScripted()) SetScriptedKeyboard({}, true);
    while (cursor < script.steps.size() && script.steps[cursor].frame <= frame) {
        const InputScriptStep& step = script.steps[cursor++];
        uint8_t next[SDL_NUM_SCANCODES] = {};
        bool alt = false;
        // Alt is looked for first so that Enter counts as Alt+Enter wherever Alt appears on the
        // line.
        for (int code : step.scancodes) alt |= code == SDL_SCANCODE_LALT || code == SDL_SCANCODE_RALT;
        for (int code : step.scancodes) {
            next[code] = 1;
            // A key that was already held at the previous step is not pushed again.
            if (heldHotKeys[code]) continue;
            if (alt && (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER)) PushKeyDown(HotKey::AltEnter, false);
            else if (HotKeyOf(code) != HotKey::None) PushKeyDown(HotKeyOf(code), false);
        }
        for (int change : step.focus)
            PushFocusChange(change > 0 ? WindowEvent::FocusGained : change == -1 ? WindowEvent::FocusLost : WindowEvent::Minimized);
        // Only hot-key and Enter scancodes are recorded, matching the keys that can push a press
        // above.
        for (int code = 0; code < SDL_NUM_SCANCODES; ++code)
            if (HotKeyOf(code) != HotKey::None || code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER)
                heldHotKeys[code] = next[code];
        SetScriptedKeyboard(step.scancodes, true);
        // The order matters: stale handles are dropped, pads are pulled out, then plugged in, and
        // only then is the state set, so it lands on a pad plugged in by this same step.
        ForgetPadsAfterShutDown();
        for (int i = 0; i < step.padsOut; ++i) PullPadOut();
        for (int i = 0; i < step.padsIn; ++i) PlugPadIn();
        SetPadState(step);
    }
}

void ReleaseScriptedPads() {
    ForgetPadsAfterShutDown();
    while (!scriptedPads.empty()) PullPadOut();
    // Quits only the subsystem reference this file took in PlugPadIn, so other holders of SDL's
    // joystick subsystem are not affected.
    if (padSubsystem) SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    padSubsystem = false;
}

}  // namespace platform
