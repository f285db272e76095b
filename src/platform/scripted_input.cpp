/*
 * Reads a text input script into frame-ordered steps and replays it into the scripted keyboard one
 * frame at a time. ParseInputScript does all the checking, and LoadInputScript only reads a file
 * and passes its text on. ApplyInputScript runs once per frame with a cursor the caller keeps. The
 * hot keys held by the last applied step are kept in file-wide state, so only keys newly pressed
 * are sent as key presses.
 */
#include "platform/scripted_input.h"

#include <SDL.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/events.h"
#include "platform/keyboard.h"

namespace platform {

namespace {

// Indexed by scancode, 1 while the last applied step holds that key; each new step is compared
// against it to find hot keys that have just gone down.
uint8_t heldHotKeys[SDL_NUM_SCANCODES];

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

bool ParseInputScript(const std::string& text, InputScript& script, std::string& error) {
    // The script is emptied first, so after an error it holds the steps parsed before the failing
    // line.
    script.steps.clear();
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string word;
        // Lines left blank once the comment is cut are skipped, yet still counted for error
        // messages.
        if (!(words >> word)) continue;
        InputScriptStep step;
        char* end = nullptr;
        step.frame = std::strtoull(word.c_str(), &end, 10);
        // The whole word must be the number: "12a" stops at 'a' and is refused.
        if (*end != '\0') {
            error = "line " + std::to_string(lineNumber) + ": frame number expected, got \"" + word + "\"";
            return false;
        }
        while (words >> word) {
            if (word == "-") continue;
            int code = ScancodeFromKeyName(word);
            if (code < 0) {
                error = "line " + std::to_string(lineNumber) + ": unknown key \"" + word + "\"";
                return false;
            }
            step.scancodes.push_back(code);
        }
        // Equal frames are allowed; both steps are applied in turn, so the later one decides what
        // is held.
        if (!script.steps.empty() && step.frame < script.steps.back().frame) {
            error = "line " + std::to_string(lineNumber) + ": frames must not go backwards";
            return false;
        }
        script.steps.push_back(std::move(step));
    }
    return true;
}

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

void ApplyInputScript(const InputScript& script, uint64_t frame, uint64_t& cursor) {
    // Scripted runs never see the real keyboard, even before their first step; Num Lock is on
    // so that the keypad's digits act in the keyboard-only mode too.
    if (!KeyboardScripted()) SetScriptedKeyboard({}, true);
    // Every step due by this frame is applied in order, so steps are not lost when frames are
    // skipped: with steps at frames 1 and 5 and a call for frame 7, both apply and the cursor ends
    // at 2.
    while (cursor < script.steps.size() && script.steps[cursor].frame <= frame) {
        const InputScriptStep& step = script.steps[cursor++];
        uint8_t next[SDL_NUM_SCANCODES] = {};
        for (int code : step.scancodes) {
            next[code] = 1;
            if (!heldHotKeys[code] && HotKeyOf(code) != HotKey::None) PushKeyDown(HotKeyOf(code), false);
        }
        std::copy(std::begin(next), std::end(next), std::begin(heldHotKeys));
        SetScriptedKeyboard(step.scancodes, true);
    }
}

}  // namespace platform
