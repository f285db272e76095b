#pragma once
#include <functional>
#include <string>

namespace platform {

class Window;

enum class MessageIcon { None, Error, Exclamation, Information, Question };
enum class MessageButtons { Ok, OkCancel, YesNo };
enum class MessageResult { Ok, Cancel, Yes, No };

struct MessageBoxRequest {
    const Window* owner = nullptr;  // null: no owner
    std::string caption;
    std::string text;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    bool topMost = false;
    int defaultButton = 0;  // index into the buttons, 0 = first
};

// Shows a modal message box and returns the button chosen. In headless mode the text goes to
// standard error and the default button is taken without showing anything.
MessageResult ShowMessageBox(const MessageBoxRequest& request);

// Headless mode: no box is shown (set by the headless runner and by tests).
void SetMessageBoxesHeadless(bool headless);

// Tests watch the boxes the program shows; the observer may pick the answer.
using MessageBoxObserver = std::function<MessageResult(const MessageBoxRequest&, MessageResult defaultAnswer)>;
void SetMessageBoxObserver(MessageBoxObserver observer);

}  // namespace platform
