/*
 * Lays out a message box as a dialog template and runs it modally through the dialog runtime.
 * LayOutMessageBox measures the wrapped text and button labels in pixels, places the icon, text
 * and buttons, then converts each rectangle to dialog units; the resulting template points into
 * the layout's own strings and control vector. RunMessageBoxDialog builds that layout and
 * publishes the default button's id through the file-level currentBox while the modal loop runs.
 * BoxProc reads currentBox to focus the default button on Init and ends the dialog with the id of
 * any command. The ending id is then mapped back to the button's result.
 */
#include "platform/dialogs/dialog_message_box.h"

#include <algorithm>

#include "platform/dialogs/dialog_internal.h"

namespace platform {

namespace {

// Layout sizes in pixels; they become dialog units only when a control is pushed, through the
// font's base sizes.
constexpr int kMarginPx = 12;
constexpr int kIconPx = 32;
constexpr int kIconGapPx = 12;
constexpr int kMaxTextPx = 360;
constexpr int kButtonMinPx = 80;
constexpr int kButtonHeightPx = 24;
constexpr int kButtonGapPx = 8;
constexpr int kMinClientPx = 160;

// Closed has no button of its own, so it shares Cancel's id, which is also the id the close box
// sends.
int IdOf(MessageResult result) {
    switch (result) {
    case MessageResult::Ok: return kIdOk;
    case MessageResult::Cancel: return kIdCancel;
    case MessageResult::Yes: return kIdYes;
    case MessageResult::No: return kIdNo;
    case MessageResult::Closed: break;
    }
    return kIdCancel;
}

// The name becomes the Icon control's text; nullptr for None means no icon control and the text
// starts at the left margin.
const char* IconName(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Error: return "error";
    case MessageIcon::Exclamation: return "warning";
    case MessageIcon::Information: return "information";
    case MessageIcon::Question: return "question";
    case MessageIcon::None: break;
    }
    return nullptr;
}

// "A&B" becomes "A&&B", so the label shows a literal ampersand instead of underlining the next
// letter.
std::string DoubledAmpersands(const std::string& text) {
    std::string out;
    for (char ch : text) {
        out += ch;
        if (ch == '&') out += '&';
    }
    return out;
}

// Pixels to dialog units, rounded up so that nothing laid out in pixels comes out smaller.
int UnitsX(int px, int baseX) { return (px * 4 + baseX - 1) / baseX; }
// Eight Y units per base height, again rounded up: 24 px with baseY 16 gives (192 + 15) / 16 = 12
// units.
int UnitsY(int px, int baseY) { return (px * 8 + baseY - 1) / baseY; }

// The box being shown; boxes do not nest, a box's procedure opens nothing.
struct BoxRun {
    // Points at the caller's request and is valid only while RunMessageBoxDialog is running.
    const MessageBoxRequest* request;
    // Command id of the button that takes focus on Init.
    int defaultId;
};
// Set only for the length of one modal run; BoxProc dereferences it without a check.
const BoxRun* currentBox = nullptr;

// Every command ends the box, so any button pressed, as well as Esc or the close box, closes it
// with that id.
void BoxProc(Dialog& dialog, DialogMessage message, int id, Notify) {
    const BoxRun& box = *currentBox;
    if (message == DialogMessage::Init) {
        dialog.SetFocus(box.defaultId);
        return;
    }
    // Esc and the close button come as Cancel; a box without that button ends as closed.
    dialog.End(id);
}

}  // namespace

void LayOutMessageBox(const MessageBoxRequest& request, MessageBoxLayout& layout) {
    const DialogFont& f = SharedDialogFont(kMessageBoxFont, kMessageBoxPoints);
    layout.caption = request.caption;
    layout.text = DoubledAmpersands(request.text);
    // The controls are rebuilt from scratch, since the template's span must cover exactly this
    // box's controls.
    layout.controls.clear();

    // The original text is wrapped and measured, not the doubled copy, so widths match what the
    // label shows.
    std::vector<std::string> lines = WrapText(f.font, f.size, request.text, static_cast<float>(kMaxTextPx));
    float widest = 0;
    for (const std::string& line : lines)
        widest = std::max(widest, f.font->CalcTextSizeA(f.size, FLT_MAX, 0, line.c_str()).x);
    // Four pixels of slack on the width; each line takes the font size plus one pixel, e.g. 3
    // lines at size 12 give 3 * 13 + 2 = 41.
    int textW = static_cast<int>(widest) + 4;
    int textH = static_cast<int>(lines.size()) * (static_cast<int>(f.size) + 1) + 2;

    const char* icon = IconName(request.icon);
    // With an icon the text starts at 12 + 32 + 12 = 56 px; the shorter of text and icon is
    // centred in contentH, e.g. text 28 beside icon 32 gives textY = 12 + 2 = 14.
    int textX = kMarginPx + (icon ? kIconPx + kIconGapPx : 0);
    int contentH = std::max(textH, icon ? kIconPx : 0);
    int textY = kMarginPx + (contentH - textH) / 2;

    std::span<const MessageButton> buttons = ButtonsOf(request.buttons);
    // Buttons share one width: at least 80 px, or the widest label without its mnemonic marker
    // plus 16.
    int buttonW = kButtonMinPx;
    for (const MessageButton& b : buttons) {
        float w = f.font->CalcTextSizeA(f.size, FLT_MAX, 0, ParseMnemonic(b.label).shown.c_str()).x;
        buttonW = std::max(buttonW, static_cast<int>(w) + 16);
    }
    // Three buttons of 80 px give 240 + 2 * 8 = 256 px.
    int buttonsW = static_cast<int>(buttons.size()) * buttonW + (static_cast<int>(buttons.size()) - 1) * kButtonGapPx;
    // The client is as wide as the text row or the button row plus margins, and never narrower
    // than 160 px.
    int clientW = std::max({textX + textW + kMarginPx, buttonsW + 2 * kMarginPx, kMinClientPx});
    int buttonsY = kMarginPx + contentH + kMarginPx;
    int clientH = buttonsY + kButtonHeightPx + kMarginPx;

    auto ux = [&](int px) { return UnitsX(px, f.baseX); };
    auto uy = [&](int px) { return UnitsY(px, f.baseY); };
    if (icon)
        layout.controls.push_back({kNoControlId, ControlKind::Icon, icon, ux(kMarginPx), uy(kMarginPx + (contentH - kIconPx) / 2),
                                   ux(kIconPx), uy(kIconPx)});
    // The text control's index is 1 when an icon precedes it, otherwise 0.
    layout.textControl = layout.controls.size();
    layout.controls.push_back({kNoControlId, ControlKind::Label, layout.text.c_str(), ux(textX), uy(textY), ux(textW), uy(textH)});
    // A default index out of range falls back to the first button.
    int defaultIndex = request.defaultButton >= 0 && request.defaultButton < static_cast<int>(buttons.size())
                           ? request.defaultButton
                           : 0;
    // The button row is centred: clientW 280 with buttonsW 256 starts at x = 12.
    int x = (clientW - buttonsW) / 2;
    for (size_t i = 0; i < buttons.size(); ++i) {
        ControlKind kind = static_cast<int>(i) == defaultIndex ? ControlKind::DefaultPushButton : ControlKind::PushButton;
        layout.controls.push_back({IdOf(buttons[i].result), kind, buttons[i].label, ux(x), uy(buttonsY), ux(buttonW),
                                   uy(kButtonHeightPx)});
        x += buttonW + kButtonGapPx;
    }
    // The template points into layout.caption and layout.controls, so the layout must outlive the
    // dialog and stay unchanged while it runs.
    layout.resource = {layout.caption.c_str(), ux(clientW), uy(clientH), kMessageBoxFont, kMessageBoxPoints,
                       std::span<const DialogControl>(layout.controls)};
}

std::optional<MessageResult> RunMessageBoxDialog(const MessageBoxRequest& request) {
    MessageBoxLayout layout;
    LayOutMessageBox(request, layout);
    std::span<const MessageButton> buttons = ButtonsOf(request.buttons);
    // Same choice as in LayOutMessageBox, so the focused button is the one drawn as default.
    int defaultIndex = request.defaultButton >= 0 && request.defaultButton < static_cast<int>(buttons.size())
                           ? request.defaultButton
                           : 0;
    BoxRun box{&request, IdOf(buttons[static_cast<size_t>(defaultIndex)].result)};
    // The previous pointer is saved and restored around the run.
    const BoxRun* outer = currentBox;
    currentBox = &box;
    int ended = RunModalDialogOver(layout.resource, BoxProc, request.owner, request.topMost);
    currentBox = outer;
    // A negative end means the runtime could not make the window or start video.
    if (ended < 0) return std::nullopt;
    // An id matching no button, such as Cancel from Esc or the close box on a box without Cancel,
    // yields Closed.
    for (const MessageButton& b : buttons)
        if (IdOf(b.result) == ended) return b.result;
    return MessageResult::Closed;
}

}  // namespace platform
