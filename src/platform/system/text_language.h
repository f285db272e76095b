#pragma once
#include <string>

namespace platform {

// The language the game's and the dialogs' texts are in: "" for the Japanese, which keeps the
// Japanese faces; any other language code draws with a face fontconfig picks for it. Set before
// the fonts are made.
void SetTextLanguage(const std::string& language);
const std::string& TextLanguage();

}  // namespace platform
