// Temporary stand-ins until the picture table and sets land.
#include "app/frame.h"
#include "app/settings.h"
#include "graphics/display.h"
#include "graphics/draw.h"
#include "graphics/picture_sets.h"

// Holds one name per picture id and a null end marker, which gives the NUMSURFACES + 1 entries.
// Every name is "P".
const char* const surfaces[NUMSURFACES + 1] = {
#define X8 "P", "P", "P", "P", "P", "P", "P", "P",
    X8 X8 X8 X8 X8 X8 X8 X8 X8 X8 X8 X8 X8 X8 X8 X8 X8 X8 X8 X8 X8 X8 X8 X8 X8 X8 X8 X8 X8 X8 X8 X8 X8 X8 X8 X8 X8 X8 X8 X8 X8 X8 X8 X8 X8 X8 X8 X8 X8
    "P", "P", "P", "P", nullptr};
std::unique_ptr<platform::Texture> pictureTexture[NUMSURFACES];
int16_t pictureWidth[NUMSURFACES];
int16_t pictureHeight[NUMSURFACES];
// Lists ids 0 and 3, which are the two opening-logo ids in the picture id enum, ended by -1.
const PictureId kOpeningLogoPictureSet[] = {0, 3, -1};
// Only records the set as current and reports success; it loads no pictures.
int32_t LoadPictureSet(const PictureId* set, bool) {
    currentPictureSet = set;
    return 0;
}
void ClearAllPictures() {
    for (auto& t : pictureTexture) t.reset();
}
// Draws unless the half-rate option is on and drawFrame is not 1. drawingOff is not checked here.
bool IsDrawingFrame() { return !Settings.fps30 || drawFrame == 1; }
// Draws nothing.
void DrawPicture(PictureId, float, float, uint32_t) {}
void DrawMenuText(FontSize font, const std::string& utf8, int left, int top, uint32_t argb, bool) {
    if (!IsDrawingFrame() || !pDxFont[font]) return;
    // Any nonzero hadSpareTime draws a black shadow at the text's alpha. The text then goes one
    // pixel up and left.
    if (hadSpareTime) pDxFont[font]->DrawText(utf8, left, top, argb & 0xFF000000u);
    pDxFont[font]->DrawText(utf8, left - 1, top - 1, argb);
}
