#pragma once
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform {

class Window;

// A small modal dialog runtime: each dialog is its own window, laid out from a resource table in
// dialog units and drawn with Dear ImGui over SDL_Renderer. Under SDL's dummy video driver it
// runs headless: software renderer, a fixed 1/60 s per frame, no pause between frames.

enum class ControlKind {
    PushButton,
    DefaultPushButton,  // pressed by Enter when no other push button has the focus
    AutoCheckBox,       // toggles itself when clicked
    DropDownList,       // a combo box whose list drops down; no typing
    GroupBox,
    Label,        // static text, wrapped inside its rectangle
    SunkenLabel,  // static text in a sunken frame
    Bitmap,       // static showing a picture at its own size from the rectangle's top-left corner
    Icon,         // a message box's icon, drawn in the rectangle: text "error", "warning",
                  // "information" or "question"
    Slider,       // a track with a thumb, 0-100: Left and Right step 5, Home and End go to the
                  // ends, the mouse drags it; a pad's shoulders step it
};

inline constexpr int kNoControlId = -1;  // statics the program never addresses
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;  // also Esc and the close box

// One row of a dialog's resource table. In texts '&' marks the mnemonic ("&&" is a plain '&').
// A bitmap's text names its picture file without extension (".png", else ".bmp"), looked up
// relative to the working folder; a missing picture leaves an empty frame.
struct DialogControl {
    int id;
    ControlKind kind;
    const char* text;
    int x, y, width, height;  // dialog units
};

struct DialogTemplate {
    const char* title;
    int width, height;  // client area in dialog units
    const char* fontFace;
    int fontPoints;
    std::span<const DialogControl> controls;
};

struct TooltipEntry {
    int id;  // 0 ends a table
    const char* text;
};

enum class DialogMessage { Init, Command };
// KeyCaptured: the key asked for with CaptureKey was pressed (or the capture given up).
enum class Notify { Clicked, SelChange, KeyCaptured };

class Dialog;
// The dialog procedure: Init once before the window shows, then one Command per user action.
using DialogProc = void (*)(Dialog& dialog, DialogMessage message, int id, Notify notify);

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// A running dialog, as its procedure and a test driver see it.
class Dialog {
public:
    ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    void End(int result);
    bool ended() const;

    const std::string& title() const;
    void SetTitle(const std::string& title);
    std::string ItemText(int id) const;  // as in the table, mnemonic marks included
    void SetItemText(int id, const std::string& text);
    bool IsItemEnabled(int id) const;
    void EnableItem(int id, bool enabled);
    bool IsItemChecked(int id) const;
    void CheckItem(int id, bool checked);
    int ComboCount(int id) const;
    void ComboAddString(int id, const std::string& text);
    void ComboClear(int id);
    int ComboSelection(int id) const;  // -1: nothing selected
    void ComboSetSelection(int id, int index);
    std::string ComboEntry(int id, int index) const;
    int SliderValue(int id) const;
    void SetSliderValue(int id, int value);
    // The next key pressed (whatever it is, Tab and Esc too) is no dialog key: it comes to the
    // procedure as KeyCaptured for `id`, its SDL scancode in capturedScancode(). A pad's east
    // button gives the capture up (capturedScancode() -1).
    void CaptureKey(int id);
    bool capturing() const;
    int capturedScancode() const;
    void SetTooltip(int id, const std::string& text);
    // Gives the keyboard focus to an enabled tab stop.
    void SetFocus(int id);
    std::string ItemTooltip(int id) const;

    // The dialog's window, to own message boxes.
    const Window* window() const;
    const DialogTemplate& resource() const;

    // --- What the user does, for test drivers (synthetic SDL input, read from the next frame on).
    // Pixel geometry of a control in the client area (the first control with that id; statics
    // by their index in the table with ControlRectAt).
    PixelRect ControlRect(int id) const;
    PixelRect ControlRectAt(size_t index) const;
    PixelRect ClientRect() const;
    // Where a bitmap control's picture is drawn (empty when it has none).
    PixelRect PictureRectAt(size_t index) const;
    void MoveMouse(int x, int y);
    void PressMouse();
    void ReleaseMouse();
    // Move onto the control's centre, press and release.
    void Click(int id);
    void ClickAt(int x, int y);
    // An SDL key code with SDL key modifiers; down and up.
    void PressKey(int keycode, int modifiers = 0);
    void CloseBox();
    // A pad button by SDL's game controller number (SDL_CONTROLLER_BUTTON_A, ...).
    void PressPadButton(int button);
    // Frames drawn so far, the control under the mouse with its tooltip shown (0 when none), the
    // focused control (0 when none), whether a drop-down list is open.
    uint64_t frame() const;
    int tooltipShownFor() const;
    std::string tooltipText() const;
    int focusedControl() const;
    bool listOpen() const;
    // An entry of the open drop-down list, in client pixels.
    PixelRect ListEntryRect(int index) const;
    // Synthetic or real input not read yet.
    bool inputPending() const;
    // The frame being drawn now, saved after it is drawn (PNG or BMP by the name).
    void SaveScreenshot(const std::string& path);

    struct State;
    State& internals() { return *state_; }  // the runtime's own

private:
    friend int RunModalDialogOver(const DialogTemplate&, DialogProc, const Window*, bool);
    explicit Dialog(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// Runs a modal dialog until its procedure ends it; returns the value given to End, or -1 when
// the window could not be made. An owner, when given, takes no input meanwhile.
int RunModalDialog(const DialogTemplate& dialogTemplate, DialogProc proc, Dialog* owner);

// The same for a dialog owned by a window (a message box over the game window or over a
// running dialog's window, null for none): modal for it and centred over it. `keepAbove` asks
// the window manager to keep the window above all others (a top-most box).
int RunModalDialogOver(const DialogTemplate& dialogTemplate, DialogProc proc, const Window* owner,
                       bool keepAbove = false);

// Registers a tooltip for each (control, text) of a table ended by id 0.
void AddTooltips(Dialog& dialog, const TooltipEntry* table);

// Called once per frame of the innermost running dialog before it reads its input: tests and
// the headless runner act as the user here. Without a driver, a headless dialog is answered as
// the user who presses Enter and then Esc.
using DialogDriver = std::function<void(Dialog&)>;
void SetDialogDriver(DialogDriver driver);

// The font file the dialogs use (a Japanese gothic found through fontconfig; "" when none).
std::string DialogFontFile(const char* face);

}  // namespace platform
