#pragma once
#include <cstdint>

namespace platform {
class Window;
}

// The title menu; entered with 1 (music starts) or 2 (the music already playing is kept).
void TitleScene(platform::Window& window, intptr_t param);
