#pragma once
// Shared inside the dialog runtime only.
#include <SDL.h>
#include <imgui.h>

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialogs/dialog_runtime.h"
#include "platform/video/window.h"

namespace platform {

struct DialogFont {
    ImFontAtlas* atlas = nullptr;  // shared by every dialog's context
    ImFont* font = nullptr;
    float size = 0;
    int baseX = 0;  // dialog base units in pixels: 4 horizontal and 8 vertical dialog units each
    int baseY = 0;
};

// The one dialog font, built on first use (the face and size of the first dialog).
const DialogFont& SharedDialogFont(const char* face, int points);

// Lines of at most `width` pixels; any character may break a line (Japanese has no blanks),
// a blank or closing punctuation never starts one.
std::vector<std::string> WrapText(ImFont* font, float size, const std::string& text, float width);

// The text as shown ('&' marks removed) and the byte range of the underlined character.
struct MnemonicText {
    std::string shown;
    size_t underlineBegin = std::string::npos;
    size_t underlineEnd = std::string::npos;
    char key = 0;  // lower case, 0 when none
};
MnemonicText ParseMnemonic(const std::string& text);

struct ControlState;
PixelRect PictureRect(const ControlState& c);

struct ControlState {
    DialogControl resource{};
    PixelRect rect;
    std::string text;
    bool enabled = true;
    bool checked = false;
    std::vector<std::string> entries;
    int selection = -1;
    std::string tooltip;
    SDL_Texture* picture = nullptr;
    int pictureWidth = 0, pictureHeight = 0;
};

// Owns the dialog's window, renderer, pictures and ImGui context; gives them back in order.
struct Dialog::State {
    State() = default;
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    const DialogTemplate* resource = nullptr;
    DialogProc proc = nullptr;
    Dialog* owner = nullptr;
    std::string title;
    std::vector<ControlState> controls;
    bool ended = false;
    int result = 0;
    bool headless = false;

    std::unique_ptr<Window> window;
    SDL_Renderer* renderer = nullptr;
    ImGuiContext* imgui = nullptr;
    ImGuiContext* previousImgui = nullptr;  // the owner's, current again when this one ends
    bool rendererBackend = false;
    ImTextureID fontTexture = nullptr;
    const DialogFont* font = nullptr;
    int clientWidth = 0, clientHeight = 0;

    uint64_t frame = 0;
    std::deque<SDL_Event> pending;  // real and synthetic input, read frame by frame
    int mouseX = -1, mouseY = -1;
    bool mouseInside = false;
    bool mouseDown[3] = {};
    std::vector<std::pair<int, Notify>> commands;  // handed to the procedure after the frame

    int captureFor = -1;         // the control waiting for a key (CaptureKey), -1 none
    int capturedScancode = -1;
    int focus = -1;  // index into controls
    bool focusCues = false;  // the focus rectangle shows once the keyboard was used
    int openList = -1;       // the drop-down list shown, index into controls
    bool openListRequested = false;
    bool closeListRequested = false;
    PixelRect listEntries;  // the open list's first entry
    uint64_t listClosedFrame = UINT64_MAX;
    int hovered = -1;
    float hoverSeconds = 0;
    bool hoverSuppressed = false;  // a click hides the tip until the mouse leaves the control
    int tooltipShown = -1;
    std::string screenshotPath;
    bool repaint = false;  // an owner uncovered while a dialog over it runs

    int IndexOf(int id) const;
    ControlState* Find(int id);
    const ControlState* Find(int id) const;
    void Queue(int id, Notify notify) { commands.emplace_back(id, notify); }
    // Moves a slider by `step` (clamped to 0-100), telling the procedure when it moved.
    void StepSlider(ControlState& c, int step);
    void MoveFocus(int step);  // to the next enabled tab stop, wrapping
    void PushEvent(const SDL_Event& event) { pending.push_back(event); }
};

bool IsTabStop(ControlKind kind);
bool IsPushButton(ControlKind kind);

// One frame of the dialog's user interface, between ImGui's NewFrame and Render.
void BuildDialogFrame(Dialog::State& state);
// Key presses act on the dialog directly (focus, Enter, Esc, mnemonics, lists).
void HandleKeyDown(Dialog::State& state, const SDL_KeyboardEvent& key);

// Pads: opened while any dialog runs, followed as they come and go; a button press acts on the
// dialog in front like the matching key.
void OpenDialogPads();
void CloseDialogPads();
void NotePadDevice(const SDL_Event& event);
void HandlePadButton(Dialog::State& state, int button);

}  // namespace platform
