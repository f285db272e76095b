#pragma once
#include <cstdint>

namespace platform {
class Window;
}

extern int32_t logoStep;
extern int32_t logoAlpha;

// The maker's logo: fade in, three seconds, fade out, then the title.
void OpeningLogoScene(platform::Window& window, intptr_t param);
