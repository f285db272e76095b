/*
 * ShowMusicLevel sets a shared caption and restarts a 120-frame countdown; each DrawMusicLevel
 * call draws that caption and counts one frame down until it hides.
 */
#include "app/music_level.h"

#include <cstdio>
#include <string>

#include "graphics/draw.h"
#include "services/translation.h"

namespace {

constexpr int kShownFrames = 120;
constexpr int kFadeFrames = 30;
int framesLeft = 0;
std::string caption;

}  // namespace

void ShowMusicLevel(int32_t hundredthsOfDb) {
    char level[32];
    // TRANSLATORS: the music level shown after F2/F3 at the bottom of the range ("BGM off").
    if (hundredthsOfDb <= -10000) std::snprintf(level, sizeof level, "%s", Tr("消音"));
    else std::snprintf(level, sizeof level, "%d dB", static_cast<int>(hundredthsOfDb / 100));
    caption = std::string("BGM ") + level;
    framesLeft = kShownFrames;
}

void DrawMusicLevel() {
    if (framesLeft <= 0) return;
    --framesLeft;
    // Opaque until the last 30 frames, then fading linearly: framesLeft 15 gives 255*15/30 = 127.
    const uint32_t alpha = framesLeft >= kFadeFrames ? 255u : 255u * static_cast<uint32_t>(framesLeft) / kFadeFrames;
    DrawMenuText(kFontMedium, caption, 520, 8, AlphaColor(alpha), true);
}
