#pragma once
#include "graphics/pictures.h"

// Lists of picture ids ended by -1.
extern const PictureId kOpeningLogoPictureSet[];
extern const PictureId kTitlePictureSet[];
extern const PictureId kMusicRoomPictureSet[];
extern const PictureId kRankingPictureSet[];
// The play set: its fixed part, then room for the boss's pictures (appended by the installer).
inline constexpr int kPlayPictureSetFixed = 144;
inline constexpr int kPlayPictureSetCapacity = 256;
extern PictureId playPictureSet[kPlayPictureSetCapacity];
extern int stagePicturePos;  // where the boss's pictures start

// Loads a set (null = the opening-logo set). With the loading screen, pictures the new set
// shares with the loaded ones are kept. Returns 0 or the last failed LoadPicture result.
int32_t LoadPictureSet(const PictureId* set, bool showLoading);
void ClearAllPictures();
