// Drawing and mouse handling of the dialog controls, in the look of the system's own dialogs.
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "platform/dialogs/dialog_internal.h"

namespace platform {

namespace {

// The Hot pair marks a hovered control and the default button's edge, and the Pressed pair a held
// control or an open list. The Disabled pair is used wherever a control's enabled flag is off.
constexpr ImU32 kFace = IM_COL32(0xF0, 0xF0, 0xF0, 0xFF);
constexpr ImU32 kText = IM_COL32(0x00, 0x00, 0x00, 0xFF);
constexpr ImU32 kGrayText = IM_COL32(0x83, 0x83, 0x83, 0xFF);
constexpr ImU32 kButtonFace = IM_COL32(0xE1, 0xE1, 0xE1, 0xFF);
constexpr ImU32 kButtonEdge = IM_COL32(0xAD, 0xAD, 0xAD, 0xFF);
constexpr ImU32 kHotFace = IM_COL32(0xE5, 0xF1, 0xFB, 0xFF);
constexpr ImU32 kHotEdge = IM_COL32(0x00, 0x78, 0xD7, 0xFF);
constexpr ImU32 kPressedFace = IM_COL32(0xCC, 0xE4, 0xF7, 0xFF);
constexpr ImU32 kPressedEdge = IM_COL32(0x00, 0x54, 0x99, 0xFF);
constexpr ImU32 kDisabledFace = IM_COL32(0xCC, 0xCC, 0xCC, 0xFF);
constexpr ImU32 kDisabledEdge = IM_COL32(0xBF, 0xBF, 0xBF, 0xFF);
constexpr ImU32 kWhite = IM_COL32(0xFF, 0xFF, 0xFF, 0xFF);
constexpr ImU32 kBoxEdge = IM_COL32(0x33, 0x33, 0x33, 0xFF);
constexpr ImU32 kGroupEdge = IM_COL32(0xDC, 0xDC, 0xDC, 0xFF);
constexpr ImU32 kShadow = IM_COL32(0xA0, 0xA0, 0xA0, 0xFF);
constexpr ImU32 kHighlight = IM_COL32(0x00, 0x78, 0xD7, 0xFF);
constexpr ImU32 kTipFace = IM_COL32(0xFF, 0xFF, 0xE1, 0xFF);
constexpr ImU32 kTipEdge = IM_COL32(0x76, 0x76, 0x76, 0xFF);

// The check mark's points lie between 3 and 10 pixels inside this 13-pixel box.
constexpr int kCheckBoxSize = 13;
// The slider's track is inset by half this width at each end, so the thumb never leaves the
// control.
constexpr float kThumbWidth = 10;
constexpr float kTooltipDelaySeconds = 0.5f;
constexpr float kTipPaddingX = 4;
constexpr float kTipPaddingY = 2;
constexpr float kTipBelowPointer = 20;  // the height of the arrow pointer

// Max is the exclusive corner, x + width and y + height.
ImVec2 Min(const PixelRect& r) { return ImVec2(static_cast<float>(r.x), static_cast<float>(r.y)); }
ImVec2 Max(const PixelRect& r) {
    return ImVec2(static_cast<float>(r.x + r.width), static_cast<float>(r.y + r.height));
}

// Measures the bytes [begin, end) on one line, since the wrap width is FLT_MAX; npos means up to
// the end of the text.
float TextWidth(const DialogFont& f, const std::string& text, size_t begin = 0, size_t end = std::string::npos) {
    if (end == std::string::npos) end = text.size();
    return f.font->CalcTextSizeA(f.size, FLT_MAX, 0, text.c_str() + begin, text.c_str() + end).x;
}

// One line with its mnemonic underlined; returns the width drawn.
float DrawMnemonicLine(ImDrawList* dl, const DialogFont& f, ImVec2 pos, ImU32 colour, const std::string& text) {
    // The shown text drops the mnemonic marker. The underline spans the widths of the shown text
    // up to underlineBegin and up to underlineEnd. It sits half a pixel above the line's bottom so
    // a one-pixel line lands on a single row.
    MnemonicText m = ParseMnemonic(text);
    // Whole-pixel positions keep the glyphs and the underline sharp.
    pos = ImVec2(std::floor(pos.x), std::floor(pos.y));
    dl->AddText(f.font, f.size, pos, colour, m.shown.c_str(), m.shown.c_str() + m.shown.size());
    if (m.underlineBegin != std::string::npos) {
        float x0 = pos.x + TextWidth(f, m.shown, 0, m.underlineBegin);
        float x1 = pos.x + TextWidth(f, m.shown, 0, m.underlineEnd);
        float y = pos.y + f.size - 0.5f;
        dl->AddLine(ImVec2(x0, y), ImVec2(x1, y), colour, 1.0f);
    }
    return TextWidth(f, m.shown);
}

// a is inclusive and b exclusive; only the top and bottom rows and the left and right columns are
// dotted.
void DrawFocusRect(ImDrawList* dl, ImVec2 a, ImVec2 b) {
    // Dotted, one pixel on and one off, as the system marks the keyboard focus.
    for (float x = a.x; x < b.x; x += 2) {
        dl->AddRectFilled(ImVec2(x, a.y), ImVec2(x + 1, a.y + 1), kText);
        dl->AddRectFilled(ImVec2(x, b.y - 1), ImVec2(x + 1, b.y), kText);
    }
    for (float y = a.y; y < b.y; y += 2) {
        dl->AddRectFilled(ImVec2(a.x, y), ImVec2(a.x + 1, y + 1), kText);
        dl->AddRectFilled(ImVec2(b.x - 1, y), ImVec2(b.x, y + 1), kText);
    }
}

struct Interaction {
    bool pressed = false;
    bool hovered = false;
    bool held = false;
};

// Places an invisible ImGui button over the control's rectangle. PushID(index) keeps the buttons
// apart although all share one label. BeginDisabled makes a disabled control unpressable, and each
// side is at least 1 because ImGui's invisible button refuses a zero size. It records the control
// as hovered, and a click on an enabled control takes the focus and hides its tooltip.
Interaction Interact(Dialog::State& s, int index, ImGuiButtonFlags flags = 0) {
    ControlState& c = s.controls[static_cast<size_t>(index)];
    Interaction out;
    ImGui::SetCursorScreenPos(Min(c.rect));
    ImGui::PushID(index);
    ImGui::BeginDisabled(!c.enabled);
    out.pressed = ImGui::InvisibleButton("control", ImVec2(static_cast<float>(std::max(1, c.rect.width)),
                                                            static_cast<float>(std::max(1, c.rect.height))),
                                         flags);
    out.hovered = ImGui::IsItemHovered();
    out.held = ImGui::IsItemActive();
    ImGui::EndDisabled();
    ImGui::PopID();
    if (out.hovered) s.hovered = index;
    if (ImGui::IsItemClicked() && c.enabled) {
        s.focus = index;
        s.hoverSuppressed = true;
    }
    return out;
}

// The push button that Enter presses: the focused one, else the dialog's default button.
int DefaultButton(const Dialog::State& s) {
    // A focused push button wins; otherwise the first DefaultPushButton in control order wins; -1
    // when there is none.
    if (s.focus >= 0 && IsPushButton(s.controls[static_cast<size_t>(s.focus)].resource.kind)) return s.focus;
    for (size_t i = 0; i < s.controls.size(); ++i)
        if (s.controls[i].resource.kind == ControlKind::DefaultPushButton) return static_cast<int>(i);
    return -1;
}

void DrawButton(Dialog::State& s, int index, ImDrawList* dl) {
    ControlState& c = s.controls[static_cast<size_t>(index)];
    Interaction in = Interact(s, index);
    // With default flags ImGui reports the press on release over the button, so dragging off a
    // held button cancels it.
    if (in.pressed) s.Queue(c.resource.id, Notify::Clicked);
    ImVec2 a = Min(c.rect), b = Max(c.rect);
    ImU32 face = kButtonFace, edge = kButtonEdge;
    // Precedence: disabled, then pressed only while held with the pointer still over it, then
    // hovered, then the default button's blue edge.
    if (!c.enabled) face = kDisabledFace, edge = kDisabledEdge;
    else if (in.held && in.hovered) face = kPressedFace, edge = kPressedEdge;
    else if (in.hovered) face = kHotFace, edge = kHotEdge;
    else if (DefaultButton(s) == index) edge = kHotEdge;
    dl->AddRectFilled(a, b, face);
    dl->AddRect(a, b, edge);
    // The default button gets a second edge ring one pixel inside the first.
    if (c.enabled && DefaultButton(s) == index) dl->AddRect(ImVec2(a.x + 1, a.y + 1), ImVec2(b.x - 1, b.y - 1), edge);
    const DialogFont& f = *s.font;
    float w = TextWidth(f, ParseMnemonic(c.text).shown);
    // Centred on the shown text's width. A button from x 10 to 85 with text 35 wide puts the text
    // at x 30. The clip keeps a long caption inside the button.
    ImVec2 pos((a.x + b.x - w) / 2, (a.y + b.y - f.size) / 2);
    dl->PushClipRect(a, b, true);
    DrawMnemonicLine(dl, f, pos, c.enabled ? kText : kGrayText, c.text);
    dl->PopClipRect();
    if (s.focusCues && s.focus == index) DrawFocusRect(dl, ImVec2(a.x + 3, a.y + 3), ImVec2(b.x - 3, b.y - 3));
}

void DrawCheckMark(ImDrawList* dl, ImVec2 box, ImU32 colour) {
    ImVec2 points[] = {ImVec2(box.x + 3, box.y + 6), ImVec2(box.x + 5, box.y + 9), ImVec2(box.x + 10, box.y + 3)};
    dl->AddPolyline(points, 3, colour, 0, 1.6f);
}

void DrawCheckBox(Dialog::State& s, int index, ImDrawList* dl) {
    ControlState& c = s.controls[static_cast<size_t>(index)];
    Interaction in = Interact(s, index);
    if (in.pressed) {
        // checked flips in the same frame the Clicked notification is queued.
        c.checked = !c.checked;
        s.Queue(c.resource.id, Notify::Clicked);
    }
    const DialogFont& f = *s.font;
    ImVec2 a = Min(c.rect), b = Max(c.rect);
    // The box is centred vertically and floored to a whole pixel; the caption starts 4 pixels to
    // its right.
    ImVec2 box(a.x, std::floor((a.y + b.y - kCheckBoxSize) / 2));
    ImVec2 boxEnd(box.x + kCheckBoxSize, box.y + kCheckBoxSize);
    ImU32 edge = !c.enabled ? kDisabledEdge : (in.hovered ? kHotEdge : kBoxEdge);
    ImU32 fill = !c.enabled ? IM_COL32(0xE6, 0xE6, 0xE6, 0xFF) : (in.held && in.hovered ? kPressedFace : kWhite);
    dl->AddRectFilled(box, boxEnd, fill);
    dl->AddRect(box, boxEnd, edge);
    if (c.checked) DrawCheckMark(dl, box, c.enabled ? kText : kGrayText);
    ImVec2 textPos(box.x + kCheckBoxSize + 4, std::floor((a.y + b.y - f.size) / 2));
    dl->PushClipRect(a, b, true);
    float w = DrawMnemonicLine(dl, f, textPos, c.enabled ? kText : kGrayText, c.text);
    dl->PopClipRect();
    if (s.focusCues && s.focus == index)
        DrawFocusRect(dl, ImVec2(textPos.x - 1, textPos.y - 1), ImVec2(std::min(textPos.x + w + 1, b.x), textPos.y + f.size + 1));
}

void DrawArrow(ImDrawList* dl, ImVec2 centre, ImU32 colour) {
    ImVec2 points[] = {ImVec2(centre.x - 4, centre.y - 2), ImVec2(centre.x, centre.y + 2), ImVec2(centre.x + 4, centre.y - 2)};
    dl->AddPolyline(points, 3, colour, 0, 1.0f);
}

void DrawDropDownList(Dialog::State& s, int index, ImDrawList* dl) {
    ControlState& c = s.controls[static_cast<size_t>(index)];
    // Opens on mouse down rather than release. The popup itself is opened only by DrawOpenList,
    // after the click is over.
    Interaction in = Interact(s, index, ImGuiButtonFlags_PressedOnClick);
    if (in.pressed) {
        // A press on the list that is already open only asks DrawOpenList to close it.
        if (s.openList == index) s.closeListRequested = true;
        else {
            s.openList = index;
            s.openListRequested = true;
        }
    }
    ImVec2 a = Min(c.rect), b = Max(c.rect);
    bool open = s.openList == index;
    ImU32 face = !c.enabled ? kDisabledFace : (open ? kPressedFace : (in.hovered ? kHotFace : kButtonFace));
    ImU32 edge = !c.enabled ? kDisabledEdge : (open ? kPressedEdge : (in.hovered ? kHotEdge : kButtonEdge));
    dl->AddRectFilled(a, b, face);
    dl->AddRect(a, b, edge);
    const DialogFont& f = *s.font;
    ImVec2 textPos(a.x + 4, std::floor((a.y + b.y - f.size) / 2));
    // A selection of -1 or past the entries shows an empty box. The clip leaves 16 pixels at the
    // right for the arrow.
    if (c.selection >= 0 && c.selection < static_cast<int>(c.entries.size())) {
        const std::string& shown = c.entries[static_cast<size_t>(c.selection)];
        dl->PushClipRect(a, ImVec2(b.x - 16, b.y), true);
        dl->AddText(f.font, f.size, textPos, c.enabled ? kText : kGrayText, shown.c_str());
        dl->PopClipRect();
    }
    DrawArrow(dl, ImVec2(b.x - 9, (a.y + b.y) / 2), c.enabled ? kText : kGrayText);
    // The focus rectangle stops short of the arrow and is not drawn while the list is open.
    if (s.focusCues && s.focus == index && !open) DrawFocusRect(dl, ImVec2(a.x + 2, a.y + 2), ImVec2(b.x - 17, b.y - 2));
}

void DrawSlider(Dialog::State& s, int index, ImDrawList* dl) {
    ControlState& c = s.controls[static_cast<size_t>(index)];
    Interaction in = Interact(s, index, ImGuiButtonFlags_PressedOnClick);
    ImVec2 a = Min(c.rect), b = Max(c.rect);
    const float left = a.x + kThumbWidth / 2, right = b.x - kThumbWidth / 2;
    // right > left keeps a control narrower than the thumb from dividing by zero. Dragging sets
    // the value straight from the pointer's x. With the control spanning 0 to 110, the track runs
    // 5 to 105. The pointer at 55 gives 50, so a selection of 30 is stepped by +20.
    if (in.held && c.enabled && right > left) {
        const float at = (ImGui::GetIO().MousePos.x - left) / (right - left);
        s.StepSlider(c, static_cast<int>(std::lround(std::clamp(at, 0.0f, 1.0f) * 100)) - c.selection);
    }
    const float mid = std::floor((a.y + b.y) / 2);
    dl->AddRectFilled(ImVec2(left, mid - 2), ImVec2(right, mid + 2), kButtonEdge);
    // The selection is clamped to 0..100 for drawing only, so an out-of-range value pins the thumb
    // at an end.
    const float x = std::floor(left + (right - left) * static_cast<float>(std::clamp(c.selection, 0, 100)) / 100);
    ImVec2 thumbA(x - kThumbWidth / 2, a.y + 2), thumbB(x + kThumbWidth / 2, b.y - 2);
    ImU32 face = !c.enabled ? kDisabledFace : (in.held ? kPressedFace : (in.hovered ? kHotFace : kButtonFace));
    ImU32 edge = !c.enabled ? kDisabledEdge : (in.held || in.hovered ? kHotEdge : kBoxEdge);
    dl->AddRectFilled(thumbA, thumbB, face);
    dl->AddRect(thumbA, thumbB, edge);
    if (s.focusCues && s.focus == index) DrawFocusRect(dl, a, b);
}

void DrawGroupBox(Dialog::State& s, const ControlState& c, ImDrawList* dl) {
    const DialogFont& f = *s.font;
    ImVec2 a = Min(c.rect), b = Max(c.rect);
    // The frame's top runs through the middle of the caption line. The caption's background is
    // then painted in the face colour, 2 pixels either side, to break the line behind it.
    float lineY = std::floor(a.y + f.size / 2);
    dl->AddRect(ImVec2(a.x, lineY), b, kGroupEdge);
    MnemonicText m = ParseMnemonic(c.text);
    if (m.shown.empty()) return;
    ImVec2 textPos(a.x + 8, a.y);
    float w = TextWidth(f, m.shown);
    dl->AddRectFilled(ImVec2(textPos.x - 2, a.y), ImVec2(textPos.x + w + 2, a.y + f.size), kFace);
    DrawMnemonicLine(dl, f, textPos, c.enabled ? kText : kGrayText, c.text);
}

void DrawLabel(Dialog::State& s, const ControlState& c, ImDrawList* dl, bool sunken) {
    const DialogFont& f = *s.font;
    ImVec2 a = Min(c.rect), b = Max(c.rect);
    float inset = 0;
    // Sunken: shadow on the top and left, white on the bottom and right, and the text moved one
    // pixel in on every side.
    if (sunken) {
        dl->AddLine(a, ImVec2(b.x, a.y), kShadow);
        dl->AddLine(a, ImVec2(a.x, b.y), kShadow);
        dl->AddLine(ImVec2(a.x, b.y - 1), ImVec2(b.x, b.y - 1), kWhite);
        dl->AddLine(ImVec2(b.x - 1, a.y), ImVec2(b.x - 1, b.y), kWhite);
        inset = 1;
    }
    dl->PushClipRect(a, b, true);
    float y = a.y + inset;
    // Wrapped to the width inside the insets, with one pixel between lines; text below the control
    // is clipped.
    for (const std::string& line : WrapText(f.font, f.size, ParseMnemonic(c.text).shown, b.x - a.x - 2 * inset)) {
        dl->AddText(f.font, f.size, ImVec2(a.x + inset, y), c.enabled ? kText : kGrayText, line.c_str());
        y += f.size + 1;
    }
    dl->PopClipRect();
}

void DrawBitmap(const ControlState& c, ImDrawList* dl) {
    // The picture pointer is handed to ImGui as the texture and drawn in PictureRect's rectangle.
    if (c.picture) {
        const PixelRect r = PictureRect(c);
        dl->AddImage(reinterpret_cast<ImTextureID>(c.picture), Min(r), Max(r));
    } else {
        // No picture: the frame where it would be.
        dl->AddRect(Min(c.rect), Max(c.rect), kShadow);
    }
}

// The four message box icons, drawn rather than loaded so that a box needs no file at all.
void DrawIcon(Dialog::State& s, const ControlState& c, ImDrawList* dl) {
    const DialogFont& f = *s.font;
    ImVec2 a = Min(c.rect), b = Max(c.rect);
    ImVec2 centre((a.x + b.x) / 2, (a.y + b.y) / 2);
    float r = std::min(b.x - a.x, b.y - a.y) / 2;
    std::string kind = c.text;
    const char* mark = "i";
    ImU32 markColour = kWhite;
    // The text chooses the icon: "warning", "error" or "question". Any other text gives the blue
    // "i".
    if (kind == "warning") {
        dl->AddTriangleFilled(ImVec2(centre.x, a.y + 1), ImVec2(b.x - 1, b.y - 2), ImVec2(a.x + 1, b.y - 2),
                              IM_COL32(0xFF, 0xC8, 0x00, 0xFF));
        dl->AddTriangle(ImVec2(centre.x, a.y + 1), ImVec2(b.x - 1, b.y - 2), ImVec2(a.x + 1, b.y - 2), kBoxEdge);
        mark = "!";
        markColour = kText;
        // Lowers the mark by a quarter radius into the triangle's wider lower part.
        centre.y += r / 4;
    } else if (kind == "error") {
        dl->AddCircleFilled(centre, r - 1, IM_COL32(0xE8, 0x11, 0x23, 0xFF), 32);
        float d = r * 0.4f;
        dl->AddLine(ImVec2(centre.x - d, centre.y - d), ImVec2(centre.x + d, centre.y + d), kWhite, 3.0f);
        dl->AddLine(ImVec2(centre.x - d, centre.y + d), ImVec2(centre.x + d, centre.y - d), kWhite, 3.0f);
        // The error icon is the cross alone and draws no text mark.
        return;
    } else {
        dl->AddCircleFilled(centre, r - 1, IM_COL32(0x00, 0x5B, 0xBB, 0xFF), 32);
        if (kind == "question") mark = "?";
    }
    // The mark's font size is 1.3 times the radius, centred on the centre by its measured width
    // and its size.
    float size = r * 1.3f;
    ImVec2 extent = f.font->CalcTextSizeA(size, FLT_MAX, 0, mark);
    dl->AddText(f.font, size, ImVec2(std::floor(centre.x - extent.x / 2), std::floor(centre.y - size / 2)), markColour,
                mark);
}

void DrawOpenList(Dialog::State& s) {
    // At most one list is open, the control at openList.
    if (s.openList < 0) return;
    if (s.openListRequested) {
        // The click that opens a list would close it again in the same frame: open it after.
        if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) return;
        ImGui::OpenPopup("##list");
        s.openListRequested = false;
    }
    ControlState& c = s.controls[static_cast<size_t>(s.openList)];
    const DialogFont& f = *s.font;
    float itemHeight = f.size + 3;
    // One row per entry, at least one when there are none, plus 2 for the border. Four entries at
    // font size 13 make rows of 16 and a height of 66.
    float height = itemHeight * static_cast<float>(std::max<size_t>(1, c.entries.size())) + 2;
    ImVec2 pos(static_cast<float>(c.rect.x), static_cast<float>(c.rect.y + c.rect.height));
    // Drop upwards when the list would leave the window.
    if (pos.y + height > static_cast<float>(s.clientHeight)) pos.y = std::max(0.0f, static_cast<float>(c.rect.y) - height);
    ImGui::SetNextWindowPos(pos);
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(c.rect.width), height));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    bool visible = ImGui::BeginPopup("##list", ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
    ImGui::PopStyleVar();
    // ImGui has closed the popup itself, for instance after a click outside it; the state is
    // cleared as for a chosen entry.
    if (!visible) {
        s.listClosedFrame = s.frame;
        s.openList = -1;
        s.closeListRequested = false;
        return;
    }
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImVec2 a = ImGui::GetWindowPos();
    // The first entry's rectangle inside the one-pixel border, in whole pixels.
    s.listEntries = {static_cast<int>(a.x) + 1, static_cast<int>(a.y) + 1, c.rect.width - 2, static_cast<int>(itemHeight)};
    dl->AddRectFilled(a, ImVec2(a.x + static_cast<float>(c.rect.width), a.y + height), kWhite);
    dl->AddRect(a, ImVec2(a.x + static_cast<float>(c.rect.width), a.y + height), kBoxEdge);
    // The entry under the pointer is highlighted, or else the current selection.
    int hot = -1;
    for (size_t k = 0; k < c.entries.size(); ++k) {
        ImVec2 itemPos(a.x + 1, a.y + 1 + itemHeight * static_cast<float>(k));
        ImGui::SetCursorScreenPos(itemPos);
        ImGui::PushID(static_cast<int>(k));
        bool pressed = ImGui::InvisibleButton("entry", ImVec2(static_cast<float>(c.rect.width - 2), itemHeight));
        if (ImGui::IsItemHovered()) hot = static_cast<int>(k);
        ImGui::PopID();
        if (pressed) {
            int before = c.selection;
            c.selection = static_cast<int>(k);
            // SelChange is queued only when the choice differs; picking the current entry just
            // closes the list.
            if (before != c.selection) s.Queue(c.resource.id, Notify::SelChange);
            s.closeListRequested = true;
        }
    }
    int marked = hot >= 0 ? hot : c.selection;
    for (size_t k = 0; k < c.entries.size(); ++k) {
        ImVec2 itemPos(a.x + 1, a.y + 1 + itemHeight * static_cast<float>(k));
        bool mark = static_cast<int>(k) == marked;
        if (mark) dl->AddRectFilled(itemPos, ImVec2(itemPos.x + static_cast<float>(c.rect.width - 2), itemPos.y + itemHeight), kHighlight);
        dl->AddText(f.font, f.size, ImVec2(itemPos.x + 3, itemPos.y + 1), mark ? kWhite : kText, c.entries[k].c_str());
    }
    // Closing is done here, inside the popup, whether it was asked for by an entry or by a press
    // on the control. listClosedFrame records the frame it happened in.
    if (s.closeListRequested) {
        ImGui::CloseCurrentPopup();
        s.listClosedFrame = s.frame;
        s.openList = -1;
        s.closeListRequested = false;
    }
    ImGui::EndPopup();
}

// A tip appears only after the pointer has rested kTooltipDelaySeconds on one interactive control,
// with no list open and no press since it got there. At 60 frames a second that is about 30
// frames. Moving to another control or to none restarts the timer.
void TrackTooltip(Dialog::State& s, int hoveredBefore) {
    ImGuiIO& io = ImGui::GetIO();
    if (s.hovered != hoveredBefore || s.hovered < 0) {
        s.hoverSeconds = 0;
        s.hoverSuppressed = s.hovered >= 0 && s.hoverSuppressed && s.hovered == hoveredBefore;
    } else {
        s.hoverSeconds += io.DeltaTime;
    }
    if (s.hovered != hoveredBefore && s.hovered >= 0) s.hoverSuppressed = false;
    // Holding the left button over a control hides its tip until the pointer moves to another
    // control.
    if (ImGui::IsMouseDown(ImGuiMouseButton_Left) && s.hovered >= 0) s.hoverSuppressed = true;
    s.tooltipShown = -1;
    if (s.hovered < 0 || s.hoverSuppressed || s.openList >= 0 || s.hoverSeconds < kTooltipDelaySeconds) return;
    const ControlState& c = s.controls[static_cast<size_t>(s.hovered)];
    if (c.tooltip.empty()) return;
    s.tooltipShown = s.hovered;
    const DialogFont& f = *s.font;
    // Lines wrap at the window's width less 16, but never narrower than 40.
    float wrap = std::max(40.0f, static_cast<float>(s.clientWidth) - 16);
    std::vector<std::string> lines = WrapText(f.font, f.size, c.tooltip, wrap);
    // Below the mouse pointer as the system shows tips, above the control when there is no room
    // below, and always inside the dialog's window.
    float tipWidth = 0;
    for (const std::string& line : lines) tipWidth = std::max(tipWidth, TextWidth(f, line));
    // Width is the longest line plus padding on both sides and 2 for the border. Height counts one
    // pixel between lines: two lines at size 13 give 28 - 1 + 4 + 2 = 33.
    tipWidth += 2 * kTipPaddingX + 2;
    float tipHeight = static_cast<float>(lines.size()) * (f.size + 1) - 1 + 2 * kTipPaddingY + 2;
    ImVec2 mouse = ImGui::GetIO().MousePos;
    // Keeps the tip's right edge inside the window; a tip wider than the window starts at 0.
    float x = std::clamp(mouse.x, 0.0f, std::max(0.0f, static_cast<float>(s.clientWidth) - tipWidth));
    float y = mouse.y + kTipBelowPointer;
    if (y + tipHeight > static_cast<float>(s.clientHeight)) y = std::max(0.0f, static_cast<float>(c.rect.y) - tipHeight - 2);
    ImGui::SetNextWindowPos(ImVec2(std::floor(x), std::floor(y)));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kTipPaddingX, kTipPaddingY));
    // One pixel between lines, matching the gap counted in tipHeight.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 1));
    ImGui::PushStyleColor(ImGuiCol_PopupBg, kTipFace);
    ImGui::PushStyleColor(ImGuiCol_Border, kTipEdge);
    ImGui::BeginTooltip();
    for (const std::string& line : lines) ImGui::TextUnformatted(line.c_str());
    ImGui::EndTooltip();
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar(2);
}

}  // namespace

// The picture at its own size where it fits the control, else as large as fits keeping its shape;
// centred in the control either way. The control's rectangle follows the dialog font's units,
// which differ between languages; the picture's pixels do not.
PixelRect PictureRect(const ControlState& c) {
    // A missing picture or a non-positive size gives an empty rectangle.
    if (!c.picture || c.pictureWidth <= 0 || c.pictureHeight <= 0) return {};
    // Scale never exceeds 1, so a picture is shrunk but never enlarged. A 200x100 picture in a
    // 150x120 control scales by 0.75 to 150x75 and is placed 22 pixels down.
    const double scale = std::min({1.0, double(c.rect.width) / c.pictureWidth, double(c.rect.height) / c.pictureHeight});
    // Rounds half up and keeps at least one pixel each way.
    const int w = std::max(1, int(c.pictureWidth * scale + 0.5));
    const int h = std::max(1, int(c.pictureHeight * scale + 0.5));
    return {c.rect.x + (c.rect.width - w) / 2, c.rect.y + (c.rect.height - h) / 2, w, h};
}

// Builds one frame of the dialog as a borderless ImGui window covering the whole client area.
// NoBringToFrontOnFocus keeps the list popup and tooltip above it, and NoNav turns off ImGui's own
// keyboard navigation.
void BuildDialogFrame(Dialog::State& s) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(s.clientWidth), static_cast<float>(s.clientHeight)));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::Begin("##dialog", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNav);
    ImGui::PopStyleVar(2);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(ImVec2(0, 0), ImVec2(static_cast<float>(s.clientWidth), static_cast<float>(s.clientHeight)), kFace);

    // hovered is rebuilt by each Interact this frame. The old value lets TrackTooltip tell whether
    // the pointer stayed on the same control.
    int hoveredBefore = s.hovered;
    s.hovered = -1;
    // Controls are drawn in order, so later ones lie on top. Group boxes, labels, bitmaps and
    // icons get no Interact, so they are never hovered or focused and never show a tip.
    for (size_t i = 0; i < s.controls.size(); ++i) {
        int index = static_cast<int>(i);
        const ControlState& c = s.controls[i];
        switch (c.resource.kind) {
        case ControlKind::PushButton:
        case ControlKind::DefaultPushButton: DrawButton(s, index, dl); break;
        case ControlKind::AutoCheckBox: DrawCheckBox(s, index, dl); break;
        case ControlKind::DropDownList: DrawDropDownList(s, index, dl); break;
        case ControlKind::GroupBox: DrawGroupBox(s, c, dl); break;
        case ControlKind::Label: DrawLabel(s, c, dl, false); break;
        case ControlKind::SunkenLabel: DrawLabel(s, c, dl, true); break;
        case ControlKind::Bitmap: DrawBitmap(c, dl); break;
        case ControlKind::Icon: DrawIcon(s, c, dl); break;
        case ControlKind::Slider: DrawSlider(s, index, dl); break;
        }
    }
    ImGui::End();
    // The open list is built after End, so its popup is a window of its own drawn over the dialog.
    // The tooltip comes last, over both.
    DrawOpenList(s);
    TrackTooltip(s, hoveredBefore);
}

}  // namespace platform
