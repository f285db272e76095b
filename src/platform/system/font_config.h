#pragma once

namespace platform {

// Fontconfig reads its whole configuration and font cache on first use, which is a good part of
// the game's start-up. StartFontConfigLoading does that on a thread of its own while the window
// opens and the first pictures load; FontConfigReady waits for it (or does it now) and says
// whether fontconfig can be asked. Every use of fontconfig goes through FontConfigReady first.
void StartFontConfigLoading();
bool FontConfigReady();

// Whether any installed font can draw Japanese (the game's own language needs one).
bool HasJapaneseFont();

}  // namespace platform
