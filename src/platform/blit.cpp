#include "platform/blit.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

// Untinted: SDL's blitter for straight alpha keeps each product's own rounding, and blends the
// alpha channel as a colour whose source is fully on.
inline uint32_t Blend(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    const uint32_t na = 255 - a;
    const uint32_t r = ((s >> 16 & 0xFF) * a >> 8) + ((d >> 16 & 0xFF) * na >> 8);
    const uint32_t g = ((s >> 8 & 0xFF) * a >> 8) + ((d >> 8 & 0xFF) * na >> 8);
    const uint32_t b = ((s & 0xFF) * a >> 8) + ((d & 0xFF) * na >> 8);
    const uint32_t da = (a * 255 >> 8) + ((d >> 24) * na >> 8);
    return da << 24 | r << 16 | g << 8 | b;
}

// Tinted or faded, and SDL's turned triangles: SDL's general blitter, which modulates, premultiplies and blends, each step
// divided by 255 and rounded down. Its alpha is the source's (not premultiplied by itself), and
// a source that ends up clear or opaque needs no case of its own.
inline uint32_t BlendTinted(uint32_t s, uint32_t d, uint32_t mr, uint32_t mg, uint32_t mb, uint32_t ma) {
    const uint32_t a = (s >> 24) * ma / 255;
    const uint32_t na = 255 - a;
    const uint32_t r = (s >> 16 & 0xFF) * mr / 255 * a / 255 + na * (d >> 16 & 0xFF) / 255;
    const uint32_t g = (s >> 8 & 0xFF) * mg / 255 * a / 255 + na * (d >> 8 & 0xFF) / 255;
    const uint32_t b = (s & 0xFF) * mb / 255 * a / 255 + na * (d & 0xFF) / 255;
    const uint32_t da = a + na * (d >> 24) / 255;
    return da << 24 | r << 16 | g << 8 | b;
}

#if defined(__SSE2__)
// Four pixels at a time in 16-bit lanes (each product of two bytes fits one). Lanes of a pixel:
// blue, green, red, alpha.
inline __m128i Div255(__m128i x) {
    // x / 255 rounded down, exact for every product of two bytes.
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

inline __m128i AlphaInEveryLane(__m128i x) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

inline __m128i BlendHalf(__m128i s, __m128i d) {
    const __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i alphaLane = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const __m128i a = AlphaInEveryLane(s);
    const __m128i fs = _mm_or_si128(_mm_and_si128(a, colourLanes), alphaLane);
    const __m128i fd = _mm_sub_epi16(_mm_set1_epi16(255), a);
    return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s, fs), 8), _mm_srli_epi16(_mm_mullo_epi16(d, fd), 8));
}

inline __m128i BlendFour(__m128i s, __m128i d) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i blended = _mm_packus_epi16(BlendHalf(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                             BlendHalf(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
    const __m128i alpha = _mm_and_si128(s, _mm_set1_epi32(static_cast<int>(0xFF000000u)));
    const __m128i clear = _mm_cmpeq_epi32(alpha, zero);
    const __m128i opaque = _mm_cmpeq_epi32(alpha, _mm_set1_epi32(static_cast<int>(0xFF000000u)));
    const __m128i between = _mm_andnot_si128(_mm_or_si128(clear, opaque), blended);
    return _mm_or_si128(_mm_or_si128(_mm_and_si128(opaque, s), _mm_and_si128(clear, d)), between);
}

inline __m128i BlendTintedHalf(__m128i s, __m128i d, __m128i m) {
    const __m128i alphaLane = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i tinted = Div255(_mm_mullo_epi16(s, m));
    const __m128i a = AlphaInEveryLane(tinted);
    // The alpha lane keeps the tinted alpha: multiplied by 255, divided by 255.
    const __m128i fs = _mm_or_si128(_mm_andnot_si128(alphaLane, a), _mm_and_si128(alphaLane, _mm_set1_epi16(255)));
    const __m128i fd = _mm_sub_epi16(_mm_set1_epi16(255), a);
    return _mm_add_epi16(Div255(_mm_mullo_epi16(tinted, fs)), Div255(_mm_mullo_epi16(d, fd)));
}
#endif

void BlendRow(const uint32_t* from, uint32_t* to, int width) {
    int x = 0;
#if defined(__SSE2__)
    for (; x + 4 <= width; x += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
        __m128i* at = reinterpret_cast<__m128i*>(to + x);
        // Runs of clear pixels (a picture's margins) cost a test each.
        const int alphaHigh = _mm_movemask_epi8(_mm_cmpeq_epi8(s, _mm_setzero_si128())) & 0x8888;
        if (alphaHigh == 0x8888) continue;
        const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi8(s, _mm_set1_epi8(-1))) & 0x8888;
        if (opaque == 0x8888) {
            _mm_storeu_si128(at, s);
            continue;
        }
        _mm_storeu_si128(at, BlendFour(s, _mm_loadu_si128(at)));
    }
#endif
    for (; x < width; ++x) to[x] = Blend(from[x], to[x]);
}

void BlendTintedRow(const uint32_t* from, uint32_t* to, int width, uint32_t argb) {
    const uint32_t ma = argb >> 24, mr = argb >> 16 & 0xFF, mg = argb >> 8 & 0xFF, mb = argb & 0xFF;
    int x = 0;
#if defined(__SSE2__)
    const __m128i m = _mm_set_epi16(short(ma), short(mr), short(mg), short(mb), short(ma), short(mr), short(mg), short(mb));
    const __m128i zero = _mm_setzero_si128();
    for (; x + 4 <= width; x += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
        if ((_mm_movemask_epi8(_mm_cmpeq_epi8(s, zero)) & 0x8888) == 0x8888) continue;
        __m128i* at = reinterpret_cast<__m128i*>(to + x);
        const __m128i d = _mm_loadu_si128(at);
        _mm_storeu_si128(at, _mm_packus_epi16(
                                 BlendTintedHalf(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), m),
                                 BlendTintedHalf(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), m)));
    }
#endif
    for (; x < width; ++x) to[x] = BlendTinted(from[x], to[x], mr, mg, mb, ma);
}

}  // namespace

void BlendPixels(const uint32_t* from, int fromPitch, uint32_t* to, int toPitch, int width, int height, uint32_t argb,
                 bool asTriangles) {
    if (argb == 0xFFFFFFFFu && !asTriangles) {
        for (int y = 0; y < height; ++y, from += fromPitch, to += toPitch) BlendRow(from, to, width);
        return;
    }
    for (int y = 0; y < height; ++y, from += fromPitch, to += toPitch) BlendTintedRow(from, to, width, argb);
}

void CopyPixels(const uint32_t* from, int fromPitch, uint32_t* to, int toPitch, int width, int height) {
    for (int y = 0; y < height; ++y, from += fromPitch, to += toPitch)
        std::memcpy(to, from, static_cast<size_t>(width) * sizeof(uint32_t));
}

}  // namespace platform
