/*
 * Turns a MessageBoxRequest into a modal SDL message box and maps the pressed button back to a
 * MessageResult. ShowMessageBox builds the button list and default answer first. It then hands the
 * request to the test observer if one is set, otherwise prints it when headless, otherwise shows
 * the SDL box. The observer and the headless flag are file-wide state set by the two setters, and
 * the observer takes precedence over headless mode.
 */
#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <vector>

#include "platform/window.h"
#include "services/translation.h"

namespace platform {

namespace {

bool headlessBoxes = false;
MessageBoxObserver observer;

struct ButtonChoice {
    const char* label;
    MessageResult result;
};

// The order of the buttons here is the index space both for defaultButton and for the button id
// SDL reports back; MessageButtons::Ok leaves the switch and gets the single OK button.
std::vector<ButtonChoice> ButtonsOf(MessageButtons buttons) {
    switch (buttons) {
    // TRANSLATORS: message box buttons; "&" marks the key letter.
    case MessageButtons::OkCancel: return {{"OK", MessageResult::Ok}, {Tr("キャンセル"), MessageResult::Cancel}};
    case MessageButtons::YesNo: return {{Tr("はい(&Y)"), MessageResult::Yes}, {Tr("いいえ(&N)"), MessageResult::No}};
    case MessageButtons::Ok: break;
    }
    return {{"OK", MessageResult::Ok}};
}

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

}  // namespace

void SetMessageBoxesHeadless(bool headless) { headlessBoxes = headless; }

void SetMessageBoxObserver(MessageBoxObserver newObserver) { observer = std::move(newObserver); }

MessageResult ShowMessageBox(const MessageBoxRequest& request) {
    std::vector<ButtonChoice> choices = ButtonsOf(request.buttons);
    // An index past the end falls back to the first button: YesNo with defaultButton 5 gives index
    // 0, so the default answer is Yes.
    int defaultIndex = request.defaultButton < static_cast<int>(choices.size()) ? request.defaultButton : 0;
    MessageResult defaultAnswer = choices[static_cast<size_t>(defaultIndex)].result;
    if (observer) return observer(request, defaultAnswer);
    if (headlessBoxes) {
        std::fprintf(stderr, "[%s] %s\n", request.caption.c_str(), request.text.c_str());
        return defaultAnswer;
    }

    std::vector<SDL_MessageBoxButtonData> buttons;
    for (size_t i = 0; i < choices.size(); ++i) {
        Uint32 flags = 0;
        if (static_cast<int>(i) == defaultIndex) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        // Escape chooses the Cancel or No button, or the only button when there is just one.
        if (choices.size() == 1 || choices[i].result == MessageResult::Cancel || choices[i].result == MessageResult::No)
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        // The button id is its index in choices, so the id SDL reports can index choices directly.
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
    // A box that fails to show, or one closed without a button, is reported on standard error like
    // a headless box and gives the default answer.
    if (SDL_ShowMessageBox(&data, &pressed) != 0 || pressed < 0) {
        std::fprintf(stderr, "[%s] %s\n", request.caption.c_str(), request.text.c_str());
        return defaultAnswer;
    }
    return choices[static_cast<size_t>(pressed)].result;
}

}  // namespace platform
