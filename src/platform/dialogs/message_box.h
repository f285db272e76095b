#pragma once
#include <functional>
#include <span>
#include <string>

namespace platform {

class Window;

enum class MessageIcon { None, Error, Exclamation, Information, Question };
enum class MessageButtons { Ok, OkCancel, YesNo };
// Closed: the box went away without a button chosen (its close button, a failure); only an
// observer gives it, ShowMessageBox turns it into the answer that loses nothing.
enum class MessageResult { Ok, Cancel, Yes, No, Closed };

struct MessageBoxRequest {
    const Window* owner = nullptr;  // null: no owner
    std::string caption;
    std::string text;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    bool topMost = false;
    int defaultButton = 0;  // index into the buttons, 0 = first
};

// Shows a modal message box, drawn by the dialog runtime with its Japanese font (SDL's own box
// only when no window can be made at all), and returns the button chosen. A box closed, escaped
// or never shown answers what loses nothing: OK, Cancel or No. In headless mode the text goes to
// standard error and that answer is taken without showing anything.
MessageResult ShowMessageBox(const MessageBoxRequest& request);

// The answer of a box closed without a choice.
MessageResult SafeAnswer(MessageButtons buttons);

// The buttons of a box in their order: label (with its '&' mnemonic) and answer.
struct MessageButton {
    const char* label;
    MessageResult result;
};
std::span<const MessageButton> ButtonsOf(MessageButtons buttons);

// Headless mode: no box is shown (set by the headless runner and by tests).
void SetMessageBoxesHeadless(bool headless);

// Tests watch the boxes the program shows; the observer may pick the answer.
using MessageBoxObserver = std::function<MessageResult(const MessageBoxRequest&, MessageResult defaultAnswer)>;
void SetMessageBoxObserver(MessageBoxObserver observer);

}  // namespace platform
