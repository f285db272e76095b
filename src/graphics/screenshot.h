#pragma once

// Saves the frame just presented as SS/KVSS_%010u.bmp and counts it.
void SaveScreenshot();
