#include "platform/dialogs/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <vector>

#include "platform/dialogs/dialog_message_box.h"
#include "platform/video/window.h"
#include "services/translation.h"

namespace platform {

namespace {

bool headlessBoxes = false;
MessageBoxObserver observer;

// Labels are filled in at every use: the language is chosen after start-up.
MessageButton okButtons[] = {{"OK", MessageResult::Ok}};
MessageButton okCancelButtons[] = {{"OK", MessageResult::Ok}, {"", MessageResult::Cancel}};
MessageButton yesNoButtons[] = {{"", MessageResult::Yes}, {"", MessageResult::No}};

Uint32 FlagsOf(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Error: return SDL_MESSAGEBOX_ERROR;
    case MessageIcon::Exclamation: return SDL_MESSAGEBOX_WARNING;
    case MessageIcon::Information:
    case MessageIcon::Question: return SDL_MESSAGEBOX_INFORMATION;
    case MessageIcon::None: break;
    }
    return 0;
}

// An answer that is one of the box's buttons; anything else (closed, or an observer's answer the
// box cannot give) is the one that loses nothing.
MessageResult Settle(MessageButtons buttons, MessageResult answer) {
    for (const MessageButton& b : ButtonsOf(buttons))
        if (b.result == answer) return answer;
    return SafeAnswer(buttons);
}

void ToStandardError(const MessageBoxRequest& request) {
    std::fprintf(stderr, "[%s] %s\n", request.caption.c_str(), request.text.c_str());
}

// SDL's own box draws with the X server's core fonts, which garble Japanese: only when the
// dialog runtime could not make a window at all.
MessageResult ShowSdlBox(const MessageBoxRequest& request) {
    std::span<const MessageButton> choices = ButtonsOf(request.buttons);
    int defaultIndex = request.defaultButton >= 0 && request.defaultButton < static_cast<int>(choices.size())
                           ? request.defaultButton
                           : 0;
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (size_t i = 0; i < choices.size(); ++i) {
        Uint32 flags = 0;
        if (static_cast<int>(i) == defaultIndex) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (choices.size() == 1 || choices[i].result == MessageResult::Cancel || choices[i].result == MessageResult::No)
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons.push_back({flags, static_cast<int>(i), choices[i].label});
    }
    SDL_MessageBoxData data{};
    data.flags = FlagsOf(request.icon);
    data.window = request.owner ? request.owner->sdl() : nullptr;
    data.title = request.caption.c_str();
    data.message = request.text.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0 || pressed < 0 || pressed >= static_cast<int>(choices.size())) {
        ToStandardError(request);
        return SafeAnswer(request.buttons);
    }
    return choices[static_cast<size_t>(pressed)].result;
}

}  // namespace

std::span<const MessageButton> ButtonsOf(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::OkCancel:
        // TRANSLATORS: message box buttons; "&" marks the key letter.
        okCancelButtons[1].label = Tr("キャンセル");
        return okCancelButtons;
    case MessageButtons::YesNo:
        yesNoButtons[0].label = Tr("はい(&Y)");
        yesNoButtons[1].label = Tr("いいえ(&N)");
        return yesNoButtons;
    case MessageButtons::Ok: break;
    }
    return okButtons;
}

MessageResult SafeAnswer(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::OkCancel: return MessageResult::Cancel;
    case MessageButtons::YesNo: return MessageResult::No;
    case MessageButtons::Ok: break;
    }
    return MessageResult::Ok;
}

void SetMessageBoxesHeadless(bool headless) { headlessBoxes = headless; }

void SetMessageBoxObserver(MessageBoxObserver newObserver) { observer = std::move(newObserver); }

MessageResult ShowMessageBox(const MessageBoxRequest& request) {
    std::span<const MessageButton> choices = ButtonsOf(request.buttons);
    int defaultIndex = request.defaultButton >= 0 && request.defaultButton < static_cast<int>(choices.size())
                           ? request.defaultButton
                           : 0;
    if (observer) return Settle(request.buttons, observer(request, choices[static_cast<size_t>(defaultIndex)].result));
    if (headlessBoxes) {
        // Nobody sees the box: it is answered as if closed.
        ToStandardError(request);
        return SafeAnswer(request.buttons);
    }
    if (std::optional<MessageResult> answer = RunMessageBoxDialog(request))
        return Settle(request.buttons, *answer);
    return ShowSdlBox(request);
}

}  // namespace platform
