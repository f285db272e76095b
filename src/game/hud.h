#pragma once
#include <cstdint>

// The head-up display along the top of the play screen and the scene's captions. They only read
// the battle state, except that the extra-life notice counts its own timer.

void DrawHudPortrait();
void DrawPlayerMeter();  // only while damage < 100
void DrawHudRest();      // lives, score, boss meter, frame, time, course, extra-life notice

// READY / FIGHT for the countdown value after this frame's decrement.
void DrawReadyCaption(int v);
// The pause window zooming (step g of 30) and the waiting menu.
void DrawPauseZoom(int g);
void DrawPauseMenu();
void DrawDemonstrationCaption();

// The zoom-and-fade shared by the captions: step g of G, resting at (x0, y0).
void DrawZoomedCaption(int16_t picture, int g, int G, double x0, double y0, uint32_t alpha);
