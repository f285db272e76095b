#include "graphics/screenshot.h"

#include <sys/stat.h>

#include <cstdio>

#include "services/frame.h"
#include "graphics/display.h"

void SaveScreenshot() {
    if (screenshotCounter == 0) mkdir("SS", 0755);
    char name[64];
    std::snprintf(name, sizeof name, "SS/KVSS_%010u.bmp", screenshotCounter);
    if (pDevice) pDevice->SaveBmp(name);
    // Counted whatever the save did, so the numbers follow the frames.
    ++screenshotCounter;
}
