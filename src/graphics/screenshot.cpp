#include "graphics/screenshot.h"

#include <cstdio>
#include <string>

#include "services/file_locations.h"
#include "services/frame.h"
#include "graphics/display.h"

void SaveScreenshot() {
    const std::string& folder = CurrentFileLocations().screenshotFolder;
    if (screenshotCounter == 0) MakeFolders(folder);
    char name[32];
    std::snprintf(name, sizeof name, "/KVSS_%010u.bmp", screenshotCounter);
    if (pDevice) pDevice->SaveBmp((folder + name).c_str());
    // Counted whatever the save did, so the numbers follow the frames.
    ++screenshotCounter;
}
