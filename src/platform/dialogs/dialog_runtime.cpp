/*
 * Runs modal dialogs described by DialogTemplate in SDL windows drawn with Dear ImGui, and gives
 * the dialog procedure and test drivers access to each control's state. RunModalDialogOver finds
 * the owning dialog among those running, builds the State through MakeState (units to pixels,
 * translated texts), makes the window, renderer and ImGui context, and sends Init. Each loop then
 * takes SDL events into the pending queue, lets a driver or the headless answerer act, reads
 * input, draws a frame, repaints uncovered owners and dispatches queued commands, until End is
 * called. The synthetic input methods hand events to the state through PushEvent, so they reach
 * the dialog through ReadInput. The runningDialogs stack opens the pads for the first dialog and
 * closes them after the last.
 */
#include "platform/dialogs/dialog_runtime.h"

#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/dialogs/dialog_internal.h"
#include "platform/video/image_file.h"
#include "services/translation.h"

namespace platform {

namespace {

// When set, called once per loop in place of the headless answerer.
DialogDriver dialogDriver;

// Fixed frame time for headless frames and for owner repaints.
constexpr float kHeadlessFrameSeconds = 1.0f / 60.0f;
// Longest wait for an event in one frame of a visible dialog.
constexpr uint32_t kFramePauseMs = 16;
// A headless dialog nobody drives is answered like a user pressing Enter, then Esc; one that
// still stays open after that is closed as cancelled.
constexpr uint64_t kHeadlessEnterFrame = 1;
constexpr uint64_t kHeadlessEscapeFrame = 3;
constexpr uint64_t kHeadlessGiveUpFrame = 10;

// Inverse of the message box's conversion, rounded to nearest: 7 units with baseX 7 give (49 + 2)
// / 4 = 12 px; 12 units with baseY 16 give (192 + 4) / 8 = 24 px.
int ToPixelsX(int units, int baseX) { return (units * baseX + 2) / 4; }
int ToPixelsY(int units, int baseY) { return (units * baseY + 4) / 8; }

// Video stays up after a dialog: the game window follows at once, and taking the X11 driver
// down and up again within one process does not always come back.
bool StartVideo() {
    // Video that is already up is reused as it is.
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    return SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
}

void StyleForDialogs() {
    ImGuiStyle& style = ImGui::GetStyle();
    ImGui::StyleColorsLight(&style);
    style.WindowRounding = 0;
    style.PopupRounding = 0;
    style.FrameRounding = 0;
    style.WindowBorderSize = 1;
    style.PopupBorderSize = 1;
    style.AntiAliasedLines = false;
    style.AntiAliasedFill = false;
    style.DisabledAlpha = 1.0f;  // controls draw their own gray
    style.Colors[ImGuiCol_Text] = ImVec4(0, 0, 0, 1);
    // The same gray the renderer clears to before drawing.
    style.Colors[ImGuiCol_WindowBg] = ImVec4(0xF0 / 255.0f, 0xF0 / 255.0f, 0xF0 / 255.0f, 1);
}

// The Bitmap control's text names a data file; .png is tried before .bmp and the first that loads
// wins, and any failure leaves the control without a picture.
void LoadPicture(Dialog::State& s, ControlState& c) {
    if (!c.resource.text) return;
    ImagePixels image;
    bool loaded = false;
    for (const char* extension : {".png", ".bmp"})
        if (!loaded) loaded = LoadImageFile(DataFilePath(std::string(c.resource.text) + extension), image);
    if (!loaded || image.width <= 0 || image.height <= 0) return;
    SDL_Texture* texture =
        SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (!texture) return;
    // The pitch is four bytes per ARGB pixel.
    SDL_UpdateTexture(texture, nullptr, image.argb.data(), image.width * 4);
    c.picture = texture;
    c.pictureWidth = image.width;
    c.pictureHeight = image.height;
}

void ApplyMouse(Dialog::State& s) {
    ImGuiIO& io = ImGui::GetIO();
    // Outside the window the position is -FLT_MAX, so ImGui sees nothing hovered.
    io.MousePos = s.mouseInside ? ImVec2(static_cast<float>(s.mouseX), static_cast<float>(s.mouseY))
                                : ImVec2(-FLT_MAX, -FLT_MAX);
    for (int b = 0; b < 3; ++b) io.MouseDown[b] = s.mouseDown[b];
}

// Events without a window id are accepted, which covers synthetic events; pad buttons and quit
// always go to the dialog in front.
bool ForThisDialog(const Dialog::State& s, const SDL_Event& e) {
    Uint32 id = SDL_GetWindowID(s.window->sdl());
    switch (e.type) {
    case SDL_WINDOWEVENT: return e.window.windowID == id;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return e.key.windowID == id || e.key.windowID == 0;
    case SDL_MOUSEMOTION: return e.motion.windowID == id || e.motion.windowID == 0;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.windowID == id || e.button.windowID == 0;
    case SDL_QUIT: return true;
    case SDL_CONTROLLERBUTTONDOWN: return true;  // pads belong to whichever dialog is in front
    default: return false;
    }
}

// The close box clicks Cancel unless a Cancel control exists and is disabled; with no Cancel
// control it is still queued.
void CloseBoxPressed(Dialog::State& s) {
    const ControlState* cancel = s.Find(kIdCancel);
    if (!cancel || cancel->enabled) s.Queue(kIdCancel, Notify::Clicked);
}

// Reads the waiting input into this frame. The mouse stays where a button changed until the
// next frame, so that a press is seen where it happened and its release never falls into the
// same frame; the rest waits.
void ReadInput(Dialog::State& s) {
    // A list closed in the last frame still covers what lay under it for one more frame.
    bool buttonChanged = s.listClosedFrame != UINT64_MAX && s.frame == s.listClosedFrame + 1;
    // Events are removed only after they are handled, so a mouse event that stops the loop stays
    // for the next frame.
    while (!s.pending.empty()) {
        const SDL_Event& e = s.pending.front();
        bool mouse = e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_MOUSEMOTION;
        // Once a button changed, every later mouse event waits: a press and release in one batch
        // are seen in two frames.
        if (mouse && buttonChanged) break;
        switch (e.type) {
        case SDL_MOUSEMOTION:
            s.mouseX = e.motion.x;
            s.mouseY = e.motion.y;
            s.mouseInside = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            s.mouseX = e.button.x;
            s.mouseY = e.button.y;
            s.mouseInside = true;
            if (e.button.button >= 1 && e.button.button <= 3) {
                // SDL buttons 1 to 3 are left, middle and right; they become ImGui's order 0 left,
                // 1 right, 2 middle.
                int b = e.button.button == SDL_BUTTON_LEFT ? 0 : (e.button.button == SDL_BUTTON_RIGHT ? 1 : 2);
                s.mouseDown[b] = e.type == SDL_MOUSEBUTTONDOWN;
                buttonChanged = true;
            }
            break;
        case SDL_KEYDOWN: HandleKeyDown(s, e.key); break;
        case SDL_CONTROLLERBUTTONDOWN: HandlePadButton(s, e.cbutton.button); break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) CloseBoxPressed(s);
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) s.mouseInside = false;
            break;
        case SDL_QUIT: CloseBoxPressed(s); break;
        default: break;
        }
        s.pending.pop_front();
    }
}

// An owner waiting under this dialog takes no input, but repaints what was uncovered.
void NoteOwnerEvent(Dialog::State& s, const SDL_Event& e) {
    // Only exposure matters to owners; the owner chain is searched for the window it names.
    if (e.type != SDL_WINDOWEVENT || e.window.event != SDL_WINDOWEVENT_EXPOSED) return;
    for (Dialog* owner = s.owner; owner; owner = owner->internals().owner) {
        Dialog::State& o = owner->internals();
        if (o.window && SDL_GetWindowID(o.window->sdl()) == e.window.windowID) o.repaint = true;
    }
}

// Every event passes NotePadDevice, so pads plugged in while a dialog is open are opened too;
// events for other windows are otherwise dropped.
void Take(Dialog::State& s, const SDL_Event& e) {
    NotePadDevice(e);
    if (ForThisDialog(s, e)) s.pending.push_back(e);
    else NoteOwnerEvent(s, e);
}

void TakeSystemEvents(Dialog::State& s, bool mayWait) {
    SDL_Event e;
    // Waits up to 16 ms only when nothing is pending, then drains whatever else has arrived.
    if (mayWait && s.pending.empty() && SDL_WaitEventTimeout(&e, static_cast<int>(kFramePauseMs))) Take(s, e);
    while (SDL_PollEvent(&e)) Take(s, e);
}

// Without a driver, frame 1 presses Enter, frame 3 Esc, and from frame 10 on the dialog ends as
// Cancel.
void AnswerHeadless(Dialog& dialog, const Dialog::State& s) {
    if (s.frame == kHeadlessEnterFrame) dialog.PressKey(SDLK_RETURN);
    else if (s.frame == kHeadlessEscapeFrame) dialog.PressKey(SDLK_ESCAPE);
    else if (s.frame >= kHeadlessGiveUpFrame) dialog.End(kIdCancel);
}

// Read back after rendering and before presenting; the path is cleared so each request saves one
// frame.
void SaveFrame(Dialog::State& s) {
    ImagePixels image;
    image.width = s.clientWidth;
    image.height = s.clientHeight;
    image.argb.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    if (SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, image.argb.data(), image.width * 4) == 0)
        SaveImageFile(image, s.screenshotPath);
    s.screenshotPath.clear();
}

void DrawFrame(Dialog::State& s) {
    ImGuiIO& io = ImGui::GetIO();
    // The font atlas is shared among dialog contexts, so its texture id is set to this renderer's
    // texture each frame; on the first frame it is null, the backend creates one in NewFrame, and
    // that one is remembered.
    io.Fonts->SetTexID(s.fontTexture);
    ApplyMouse(s);
    ImGui_ImplSDLRenderer_NewFrame();
    if (!s.fontTexture) s.fontTexture = io.Fonts->TexID;
    io.DisplaySize = ImVec2(static_cast<float>(s.clientWidth), static_cast<float>(s.clientHeight));
    ImGui::NewFrame();
    ImGui::PushFont(s.font->font);
    BuildDialogFrame(s);
    ImGui::PopFont();
    ImGui::Render();
    // Headless frames are drawn only when somebody looks at them.
    if (s.headless && s.screenshotPath.empty()) return;
    SDL_SetRenderDrawColor(s.renderer, 0xF0, 0xF0, 0xF0, 0xFF);
    SDL_RenderClear(s.renderer);
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    if (!s.screenshotPath.empty()) SaveFrame(s);
    SDL_RenderPresent(s.renderer);
}

// Owners flagged for repaint draw one frame with no mouse inside, so nothing looks hovered, and
// the commands that frame queued are dropped; this dialog's context is current again afterwards.
void RepaintOwners(Dialog::State& s) {
    for (Dialog* owner = s.owner; owner; owner = owner->internals().owner) {
        Dialog::State& o = owner->internals();
        if (!o.repaint) continue;
        o.repaint = false;
        o.mouseInside = false;
        ImGui::SetCurrentContext(o.imgui);
        ImGui::GetIO().DeltaTime = kHeadlessFrameSeconds;
        DrawFrame(o);
        o.commands.clear();
    }
    ImGui::SetCurrentContext(s.imgui);
}

// Hands this frame's commands to the procedure; it may open further dialogs or boxes.
void Dispatch(Dialog& dialog, Dialog::State& s) {
    // Swapping out the list means commands queued while the procedure runs wait for the next
    // frame; dispatch stops once the dialog ended, and the context is restored after each call
    // because the procedure may run nested dialogs.
    std::vector<std::pair<int, Notify>> commands;
    commands.swap(s.commands);
    for (const auto& [id, notify] : commands) {
        if (s.ended) break;
        s.proc(dialog, DialogMessage::Command, id, notify);
        ImGui::SetCurrentContext(s.imgui);
    }
}

std::unique_ptr<Dialog::State> MakeState(const DialogTemplate& resource, DialogProc proc, Dialog* owner) {
    auto s = std::make_unique<Dialog::State>();
    s->resource = &resource;
    s->proc = proc;
    s->owner = owner;
    // The templates hold the Japanese; the player reads them in the chosen language.
    s->title = resource.title ? Tr(resource.title) : "";
    s->font = &SharedDialogFont(resource.fontFace, resource.fontPoints);
    s->clientWidth = ToPixelsX(resource.width, s->font->baseX);
    s->clientHeight = ToPixelsY(resource.height, s->font->baseY);
    for (const DialogControl& control : resource.controls) {
        ControlState c;
        c.resource = control;
        // A Bitmap's text is a file name, so it is not translated and LoadPicture reads it from
        // the resource.
        c.text = control.kind == ControlKind::Bitmap || !control.text ? "" : Tr(control.text);
        c.rect = {ToPixelsX(control.x, s->font->baseX), ToPixelsY(control.y, s->font->baseY),
                  ToPixelsX(control.width, s->font->baseX), ToPixelsY(control.height, s->font->baseY)};
        s->controls.push_back(std::move(c));
    }
    return s;
}

}  // namespace

bool IsTabStop(ControlKind kind) {
    return kind == ControlKind::PushButton || kind == ControlKind::DefaultPushButton ||
           kind == ControlKind::AutoCheckBox || kind == ControlKind::DropDownList || kind == ControlKind::Slider;
}

bool IsPushButton(ControlKind kind) { return kind == ControlKind::PushButton || kind == ControlKind::DefaultPushButton; }

// The first control with the id wins; -1 when none has it.
int Dialog::State::IndexOf(int id) const {
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i].resource.id == id) return static_cast<int>(i);
    return -1;
}
ControlState* Dialog::State::Find(int id) {
    int i = IndexOf(id);
    return i < 0 ? nullptr : &controls[static_cast<size_t>(i)];
}
const ControlState* Dialog::State::Find(int id) const {
    int i = IndexOf(id);
    return i < 0 ? nullptr : &controls[static_cast<size_t>(i)];
}

// Focus wraps around and skips controls that are disabled or not tab stops. With no focus and 5
// controls, step 1 starts at 0 and step -1 at ((0 - 1) % 5 + 5) % 5 = 4. Each control is tried
// once; if none qualifies, focus stays as it was.
void Dialog::State::MoveFocus(int step) {
    int n = static_cast<int>(controls.size());
    if (n == 0) return;
    int at = focus < 0 ? (step > 0 ? -1 : 0) : focus;
    for (int tries = 0; tries < n; ++tries) {
        at = ((at + step) % n + n) % n;
        const ControlState& c = controls[static_cast<size_t>(at)];
        if (IsTabStop(c.resource.kind) && c.enabled) {
            focus = at;
            return;
        }
    }
}

// The dialog's context must be current while the backend shuts down; the previous one is made
// current again. Textures go before the renderer that made them, and the window last.
Dialog::State::~State() {
    if (imgui) {
        ImGui::SetCurrentContext(imgui);
        if (rendererBackend) ImGui_ImplSDLRenderer_Shutdown();
        ImGui::DestroyContext(imgui);
        ImGui::SetCurrentContext(previousImgui);
    }
    for (ControlState& c : controls)
        if (c.picture) SDL_DestroyTexture(c.picture);
    if (renderer) SDL_DestroyRenderer(renderer);
    window.reset();
}

Dialog::Dialog(std::unique_ptr<State> state) : state_(std::move(state)) {}
Dialog::~Dialog() = default;

// The first End wins; later calls keep its result.
void Dialog::End(int result) {
    if (state_->ended) return;
    state_->ended = true;
    state_->result = result;
}
bool Dialog::ended() const { return state_->ended; }

const std::string& Dialog::title() const { return state_->title; }
void Dialog::SetTitle(const std::string& title) {
    state_->title = title;
    if (state_->window) SDL_SetWindowTitle(state_->window->sdl(), title.c_str());
}

std::string Dialog::ItemText(int id) const {
    const ControlState* c = state_->Find(id);
    return c ? c->text : std::string();
}
void Dialog::SetItemText(int id, const std::string& text) {
    if (ControlState* c = state_->Find(id)) c->text = text;
}
bool Dialog::IsItemEnabled(int id) const {
    const ControlState* c = state_->Find(id);
    return c && c->enabled;
}
// A disabled control hands focus to the next tab stop and asks an open list of it to close.
void Dialog::EnableItem(int id, bool enabled) {
    int index = state_->IndexOf(id);
    if (index < 0) return;
    state_->controls[static_cast<size_t>(index)].enabled = enabled;
    // A disabled control cannot keep the keyboard.
    if (!enabled && state_->focus == index) state_->MoveFocus(1);
    if (!enabled && state_->openList == index) state_->closeListRequested = true;
}
bool Dialog::IsItemChecked(int id) const {
    const ControlState* c = state_->Find(id);
    return c && c->checked;
}
void Dialog::CheckItem(int id, bool checked) {
    if (ControlState* c = state_->Find(id)) c->checked = checked;
}
int Dialog::ComboCount(int id) const {
    const ControlState* c = state_->Find(id);
    return c ? static_cast<int>(c->entries.size()) : 0;
}
void Dialog::ComboAddString(int id, const std::string& text) {
    if (ControlState* c = state_->Find(id)) c->entries.push_back(text);
}
// Clearing also drops the selection, and closes the list if it is open.
void Dialog::ComboClear(int id) {
    int index = state_->IndexOf(id);
    if (index < 0) return;
    ControlState& c = state_->controls[static_cast<size_t>(index)];
    c.entries.clear();
    c.selection = -1;
    if (state_->openList == index) state_->closeListRequested = true;
}
int Dialog::ComboSelection(int id) const {
    const ControlState* c = state_->Find(id);
    return c ? c->selection : -1;
}
// An index out of range clears the selection to -1.
void Dialog::ComboSetSelection(int id, int index) {
    ControlState* c = state_->Find(id);
    if (!c) return;
    c->selection = index >= 0 && index < static_cast<int>(c->entries.size()) ? index : -1;
}
std::string Dialog::ComboEntry(int id, int index) const {
    const ControlState* c = state_->Find(id);
    if (!c || index < 0 || index >= static_cast<int>(c->entries.size())) return {};
    return c->entries[static_cast<size_t>(index)];
}
// A slider keeps its value, 0 to 100, in selection; -1 for a missing or non-slider control.
int Dialog::SliderValue(int id) const {
    const ControlState* c = state_->Find(id);
    return c && c->resource.kind == ControlKind::Slider ? c->selection : -1;
}
void Dialog::SetSliderValue(int id, int value) {
    ControlState* c = state_->Find(id);
    if (c && c->resource.kind == ControlKind::Slider) c->selection = std::clamp(value, 0, 100);
}
// The pad's east button ends a capture with scancode -1.
void Dialog::CaptureKey(int id) {
    state_->captureFor = id;
    state_->capturedScancode = -1;
}
bool Dialog::capturing() const { return state_->captureFor >= 0; }
int Dialog::capturedScancode() const { return state_->capturedScancode; }

// A notification is queued only when the value moves, so stepping past 0 or 100 sends nothing.
void Dialog::State::StepSlider(ControlState& c, int step) {
    const int next = std::clamp(c.selection + step, 0, 100);
    if (next == c.selection) return;
    c.selection = next;
    Queue(c.resource.id, Notify::SelChange);
}

// An unknown id, a control that is not a tab stop or a disabled control leaves focus unchanged.
void Dialog::SetFocus(int id) {
    int index = state_->IndexOf(id);
    if (index < 0) return;
    const ControlState& c = state_->controls[static_cast<size_t>(index)];
    if (IsTabStop(c.resource.kind) && c.enabled) state_->focus = index;
}
// Every control with the id gets the tooltip, not only the first as with Find.
void Dialog::SetTooltip(int id, const std::string& text) {
    for (ControlState& c : state_->controls)
        if (c.resource.id == id) c.tooltip = text;
}

std::string Dialog::ItemTooltip(int id) const {
    const ControlState* c = state_->Find(id);
    return c ? c->tooltip : std::string();
}

const Window* Dialog::window() const { return state_->window.get(); }
const DialogTemplate& Dialog::resource() const { return *state_->resource; }

// An unknown id gives an empty rectangle.
PixelRect Dialog::ControlRect(int id) const {
    const ControlState* c = state_->Find(id);
    return c ? c->rect : PixelRect{};
}
PixelRect Dialog::ControlRectAt(size_t index) const {
    return index < state_->controls.size() ? state_->controls[index].rect : PixelRect{};
}
PixelRect Dialog::ClientRect() const { return {0, 0, state_->clientWidth, state_->clientHeight}; }
PixelRect Dialog::PictureRectAt(size_t index) const {
    return index < state_->controls.size() ? PictureRect(state_->controls[index]) : PixelRect{};
}

void Dialog::MoveMouse(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(state_->window->sdl());
    e.motion.x = x;
    e.motion.y = y;
    state_->PushEvent(e);
}
// The press lands where the latest queued motion points, so a motion not yet read still places it;
// otherwise the current mouse position is used.
void Dialog::PressMouse() {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(state_->window->sdl());
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.clicks = 1;
    e.button.x = state_->mouseX;
    e.button.y = state_->mouseY;
    // The position is the one the last queued motion gives.
    for (auto it = state_->pending.rbegin(); it != state_->pending.rend(); ++it)
        if (it->type == SDL_MOUSEMOTION) {
            e.button.x = it->motion.x;
            e.button.y = it->motion.y;
            break;
        }
    state_->PushEvent(e);
}
void Dialog::ReleaseMouse() {
    // The release copies the press and turns the last pending event, the one just pushed, into a
    // button-up.
    PressMouse();
    SDL_Event& e = state_->pending.back();
    e.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
}
void Dialog::ClickAt(int x, int y) {
    MoveMouse(x, y);
    PressMouse();
    ReleaseMouse();
}
// The click lands at the control's centre; an unknown id clicks at 0, 0.
void Dialog::Click(int id) {
    PixelRect r = ControlRect(id);
    ClickAt(r.x + r.width / 2, r.y + r.height / 2);
}
// Down and up are both queued; ReadInput acts on key-down only.
void Dialog::PressKey(int keycode, int modifiers) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(state_->window->sdl());
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = keycode;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(keycode);
    e.key.keysym.mod = static_cast<Uint16>(modifiers);
    state_->PushEvent(e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    state_->PushEvent(e);
}
// No window id is set; ForThisDialog accepts pad buttons for whichever dialog is in front.
void Dialog::PressPadButton(int button) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = static_cast<Uint8>(button);
    e.cbutton.state = SDL_PRESSED;
    state_->PushEvent(e);
}
// Goes through CloseBoxPressed like the real close box.
void Dialog::CloseBox() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(state_->window->sdl());
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    state_->PushEvent(e);
}

uint64_t Dialog::frame() const { return state_->frame; }
// 0 when no tooltip is shown.
int Dialog::tooltipShownFor() const {
    return state_->tooltipShown < 0 ? 0 : state_->controls[static_cast<size_t>(state_->tooltipShown)].resource.id;
}
std::string Dialog::tooltipText() const {
    return state_->tooltipShown < 0 ? std::string() : state_->controls[static_cast<size_t>(state_->tooltipShown)].tooltip;
}
int Dialog::focusedControl() const {
    return state_->focus < 0 ? 0 : state_->controls[static_cast<size_t>(state_->focus)].resource.id;
}
bool Dialog::listOpen() const { return state_->openList >= 0; }
// listEntries holds the first row; row n lies n row heights below it.
PixelRect Dialog::ListEntryRect(int index) const {
    PixelRect r = state_->listEntries;
    r.y += r.height * index;
    return r;
}
bool Dialog::inputPending() const { return !state_->pending.empty(); }
void Dialog::SaveScreenshot(const std::string& path) { state_->screenshotPath = path; }

// The table ends at an entry with id 0; a null table adds nothing.
void AddTooltips(Dialog& dialog, const TooltipEntry* table) {
    for (const TooltipEntry* t = table; t && t->id != 0; ++t) dialog.SetTooltip(t->id, t->text ? Tr(t->text) : "");
}

void SetDialogDriver(DialogDriver driver) { dialogDriver = std::move(driver); }

namespace {

// The dialogs running now, innermost last: a box owned by a dialog's window finds its dialog.
std::vector<Dialog*> runningDialogs;

// Opens the pads when the first dialog starts and closes them when the last one ends.
struct Running {
    explicit Running(Dialog& dialog) {
        if (runningDialogs.empty()) OpenDialogPads();
        runningDialogs.push_back(&dialog);
    }
    ~Running() {
        runningDialogs.pop_back();
        if (runningDialogs.empty()) CloseDialogPads();
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
};

// Without an owner window the dialog is centred on the screen.
void CentreOver(SDL_Window* window, const Window* owner) {
    if (!owner || !owner->sdl()) {
        SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        return;
    }
    int ox = 0, oy = 0, ow = 0, oh = 0, w = 0, h = 0;
    SDL_GetWindowPosition(owner->sdl(), &ox, &oy);
    SDL_GetWindowSize(owner->sdl(), &ow, &oh);
    SDL_GetWindowSize(window, &w, &h);
    SDL_SetWindowPosition(window, ox + (ow - w) / 2, oy + (oh - h) / 2);
}

}  // namespace

int RunModalDialog(const DialogTemplate& resource, DialogProc proc, Dialog* owner) {
    return RunModalDialogOver(resource, proc, owner ? owner->window() : nullptr);
}

int RunModalDialogOver(const DialogTemplate& resource, DialogProc proc, const Window* ownerWindow, bool keepAbove) {
    Dialog* owner = nullptr;
    // The last match is kept, which is the innermost dialog with that window.
    if (ownerWindow)
        for (Dialog* d : runningDialogs)
            if (d->window() == ownerWindow) owner = d;
    if (!StartVideo()) {
        std::fprintf(stderr, "kestovar: no video for the dialog: %s\n", SDL_GetError());
        // -1 is returned before any procedure call when video or the window cannot be made.
        return -1;
    }
    Dialog dialog(MakeState(resource, proc, owner));
    Running running(dialog);
    Dialog::State& s = *dialog.state_;
    s.previousImgui = ImGui::GetCurrentContext();
    const char* driver = SDL_GetCurrentVideoDriver();
    // The dummy video driver marks the dialog as headless.
    s.headless = driver && std::strcmp(driver, "dummy") == 0;

    s.window = Window::Create(s.title, s.clientWidth, s.clientHeight, true, true, keepAbove);
    if (s.window) {
        SDL_SetWindowResizable(s.window->sdl(), SDL_FALSE);
        CentreOver(s.window->sdl(), ownerWindow);
        // Headless dialogs use a software renderer; others try the default renderer first and fall
        // back to software.
        s.renderer = SDL_CreateRenderer(s.window->sdl(), -1, s.headless ? SDL_RENDERER_SOFTWARE : 0);
        if (!s.renderer && !s.headless) s.renderer = SDL_CreateRenderer(s.window->sdl(), -1, SDL_RENDERER_SOFTWARE);
    }
    if (!s.window || !s.renderer) {
        std::fprintf(stderr, "kestovar: the dialog window could not be made: %s\n", SDL_GetError());
        return -1;
    }

    // The context shares the font's atlas, so all dialogs with one font use one atlas.
    s.imgui = ImGui::CreateContext(s.font->atlas);
    ImGui::SetCurrentContext(s.imgui);
    ImGuiIO& io = ImGui::GetIO();
    // No ini or log files are written for dialog contexts.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    StyleForDialogs();
    s.rendererBackend = ImGui_ImplSDLRenderer_Init(s.renderer);

    for (ControlState& c : s.controls)
        if (c.resource.kind == ControlKind::Bitmap) LoadPicture(s, c);

    // The procedure sees Init once, with id 0, before the first frame.
    s.proc(dialog, DialogMessage::Init, 0, Notify::Clicked);
    ImGui::SetCurrentContext(s.imgui);
    // Without focus set by Init, the first tab stop gets it.
    if (s.focus < 0) s.MoveFocus(1);
    // A dialog ended during Init is never shown and returns at once.
    if (!s.ended) {
        if (ownerWindow && ownerWindow->sdl()) SDL_SetWindowModalFor(s.window->sdl(), ownerWindow->sdl());
        s.window->Show();
        s.window->Raise();
    }

    uint64_t lastTicks = SDL_GetTicks64();
    while (!s.ended) {
        // Headless dialogs poll without waiting.
        TakeSystemEvents(s, !s.headless);
        if (dialogDriver) dialogDriver(dialog);
        else if (s.headless) AnswerHeadless(dialog, s);
        ImGui::SetCurrentContext(s.imgui);
        // A driver may end the dialog; no further frame is drawn then.
        if (s.ended) break;
        ReadInput(s);

        uint64_t now = SDL_GetTicks64();
        // The frame time never drops below 1 ms.
        io.DeltaTime = s.headless ? kHeadlessFrameSeconds : std::max(0.001f, static_cast<float>(now - lastTicks) / 1000.0f);
        lastTicks = now;
        DrawFrame(s);
        ++s.frame;
        // Owners are repainted after this frame, then its commands go to the procedure.
        RepaintOwners(s);
        Dispatch(dialog, s);
    }
    return s.result;
}

}  // namespace platform
