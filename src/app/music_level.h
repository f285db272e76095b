#pragma once
#include <cstdint>

// The music level the F2/F3 keys set, shown for two seconds at the top right of the game.
void ShowMusicLevel(int32_t hundredthsOfDb);
// Draws it on the frames it shows (after the scene, before the present).
void DrawMusicLevel();
