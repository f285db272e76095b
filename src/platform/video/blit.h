#pragma once
#include <cstdint>

namespace platform {

// Draws `width` x `height` ARGB pixels onto ARGB pixels (each rows `pitch` pixels apart), tinted
// and faded by `argb` and alpha-blended the way SDL's software blitters do, to the last bit, so
// that a picture looks the same whichever of the two drew it.
// `asTriangles`: blended as SDL's textured triangles do, whose rounding differs where the picture
// is untinted (pixels that SDL's triangles drew into a picture of their own).
void BlendPixels(const uint32_t* from, int fromPitch, uint32_t* to, int toPitch, int width, int height, uint32_t argb,
                 bool asTriangles = false);

// Eight pixels at a time where the processor can (the default), or four; the same pixels either
// way. Answers whether the wide steps are in use (tests run both).
bool UseWideBlits(bool on);

// The same pixels copied as they are (an opaque picture, untinted).
void CopyPixels(const uint32_t* from, int fromPitch, uint32_t* to, int toPitch, int width, int height);

// Every pixel of a rectangle set to one colour.
void FillPixels(uint32_t* to, int toPitch, int width, int height, uint32_t argb);

}  // namespace platform
