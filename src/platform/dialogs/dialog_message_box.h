#pragma once
// Message boxes as dialogs of the runtime, so that they are drawn with its Japanese font.
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs/dialog_runtime.h"
#include "platform/dialogs/message_box.h"

namespace platform {

// A box's resource table and the texts it points into; neither copied nor moved, since the
// table points into its own members.
struct MessageBoxLayout {
    MessageBoxLayout() = default;
    MessageBoxLayout(const MessageBoxLayout&) = delete;
    MessageBoxLayout& operator=(const MessageBoxLayout&) = delete;

    DialogTemplate resource{};
    std::vector<DialogControl> controls;
    std::string caption;
    std::string text;  // '&' doubled: a box's text has no mnemonics
    size_t textControl = 0;  // index of the text in `controls`
};

inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;
inline constexpr const char* kMessageBoxFont = "ＭＳ Ｐゴシック";
inline constexpr int kMessageBoxPoints = 9;

// Icon at the left, the text wrapped beside it, the buttons centred below.
void LayOutMessageBox(const MessageBoxRequest& request, MessageBoxLayout& layout);

// Shows the box and waits for the answer; nullopt when its window could not be made.
std::optional<MessageResult> RunMessageBoxDialog(const MessageBoxRequest& request);

}  // namespace platform
