/*
 * Builds the picture name table from the same name-list macro as the ids, so each entry is its id
 * spelled as a string, and defines the per-id texture and size arrays.
 */
#include "graphics/pictures.h"

const char* const surfaces[NUMSURFACES + 1] = {
#define KESTOVAR_PICTURE_STRING(name) #name,
    KESTOVAR_PICTURE_NAMES(KESTOVAR_PICTURE_STRING)
#undef KESTOVAR_PICTURE_STRING
    nullptr,
};

std::unique_ptr<platform::Texture> pictureTexture[NUMSURFACES];
int16_t pictureWidth[NUMSURFACES];
int16_t pictureHeight[NUMSURFACES];
