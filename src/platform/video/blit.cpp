/*
 * Blends, copies and fills rectangles of 32-bit ARGB pixels, with pitches counted in pixels.
 * BlendPixels sends each row either to BlendRow, which follows Blend's per-product rounding, or to
 * BlendTintedRow, which follows BlendTinted's division by 255. Each row goes eight pixels at a
 * time through AVX2 while wideBlits is on, then four at a time through SSE2, then one at a time
 * for the rest. The vector paths repeat the scalar arithmetic to the bit. A height of zero or less
 * writes nothing.
 */
#include "platform/video/blit.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// Set only for x86-64 with GCC or Clang, where the avx2 target attribute builds these functions
// apart from the rest of the file and __builtin_cpu_supports picks them at run time.
#define KESTOVAR_WIDE_BLITS 1
#endif

namespace platform {

namespace {

// Untinted: SDL's blitter for straight alpha keeps each product's own rounding, and blends the
// alpha channel as a colour whose source is fully on.
inline uint32_t Blend(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    // Clear leaves the target and opaque replaces it; the sum below would miss an opaque source by
    // one, e.g. red 200 at a = 255 gives 200 * 255 >> 8 = 199.
    if (a == 0) return d;
    if (a == 255) return s;
    const uint32_t na = 255 - a;
    const uint32_t r = ((s >> 16 & 0xFF) * a >> 8) + ((d >> 16 & 0xFF) * na >> 8);
    const uint32_t g = ((s >> 8 & 0xFF) * a >> 8) + ((d >> 8 & 0xFF) * na >> 8);
    const uint32_t b = ((s & 0xFF) * a >> 8) + ((d & 0xFF) * na >> 8);
    // The alpha channel blends as a colour whose source is 255: a = 128 over an opaque target
    // gives (32640 >> 8) + (32385 >> 8) = 127 + 126 = 253.
    const uint32_t da = (a * 255 >> 8) + ((d >> 24) * na >> 8);
    return da << 24 | r << 16 | g << 8 | b;
}

// Tinted or faded, and SDL's turned triangles: SDL's general blitter, which modulates, premultiplies and blends, each step
// divided by 255 and rounded down. Its alpha is the source's (not premultiplied by itself), and
// a source that ends up clear or opaque needs no case of its own.
inline uint32_t BlendTinted(uint32_t s, uint32_t d, uint32_t mr, uint32_t mg, uint32_t mb, uint32_t ma) {
    const uint32_t a = (s >> 24) * ma / 255;
    const uint32_t na = 255 - a;
    // With a = 128, source red 200 under a white tint and target red 50: 200 * 128 / 255 = 100 and
    // 127 * 50 / 255 = 24, so the result is 124.
    const uint32_t r = (s >> 16 & 0xFF) * mr / 255 * a / 255 + na * (d >> 16 & 0xFF) / 255;
    const uint32_t g = (s >> 8 & 0xFF) * mg / 255 * a / 255 + na * (d >> 8 & 0xFF) / 255;
    const uint32_t b = (s & 0xFF) * mb / 255 * a / 255 + na * (d & 0xFF) / 255;
    // An opaque target stays opaque, since a + na * 255 / 255 = a + na = 255.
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
    // Copies lane 3 of each 64-bit half into the other lanes of that half. Once the bytes are
    // widened, that lane holds the pixel's alpha, so each pixel gets its alpha in all four of its
    // lanes.
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

inline __m128i BlendHalf(__m128i s, __m128i d) {
    // _mm_set_epi16 lists lanes from the highest, so lanes 3 and 7 are the alpha lanes: their
    // factor is 255, and the colour lanes' factor is the pixel's alpha.
    const __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i alphaLane = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const __m128i a = AlphaInEveryLane(s);
    const __m128i fs = _mm_or_si128(_mm_and_si128(a, colourLanes), alphaLane);
    const __m128i fd = _mm_sub_epi16(_mm_set1_epi16(255), a);
    // Each product of two bytes fits an unsigned 16-bit lane and the shift is logical, so each
    // term is Blend's product >> 8.
    return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s, fs), 8), _mm_srli_epi16(_mm_mullo_epi16(d, fd), 8));
}

inline __m128i BlendFour(__m128i s, __m128i d) {
    const __m128i zero = _mm_setzero_si128();
    // Widening puts pixels 0 and 1 in one register and 2 and 3 in the other; the saturating pack
    // narrows them back in the same order.
    const __m128i blended = _mm_packus_epi16(BlendHalf(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                             BlendHalf(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
    const __m128i alpha = _mm_and_si128(s, _mm_set1_epi32(static_cast<int>(0xFF000000u)));
    const __m128i clear = _mm_cmpeq_epi32(alpha, zero);
    const __m128i opaque = _mm_cmpeq_epi32(alpha, _mm_set1_epi32(static_cast<int>(0xFF000000u)));
    // Per pixel, clear keeps the target and opaque the source, as Blend does; the blended sum
    // alone can be one below there.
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
    // Div255 gives the same quotient as BlendTinted's / 255 at each step. The alpha lane adds the
    // tinted alpha to the target's alpha scaled by 255 - a.
    return _mm_add_epi16(Div255(_mm_mullo_epi16(tinted, fs)), Div255(_mm_mullo_epi16(d, fd)));
}
#endif

#if defined(KESTOVAR_WIDE_BLITS)
// The same four-pixel steps eight at a time where the processor has AVX2 (each 128-bit half of a
// register works as the SSE2 code does, so the arithmetic is the same to the bit).
#define WIDE __attribute__((target("avx2")))

WIDE inline __m256i Div255Wide(__m256i x) {
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)), 8);
}

WIDE inline __m256i AlphaInEveryLaneWide(__m256i x) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

WIDE inline __m256i BlendHalfWide(__m256i s, __m256i d) {
    const __m256i colourLanes = _mm256_set1_epi64x(0x0000FFFFFFFFFFFFll);
    const __m256i alphaLane = _mm256_set1_epi64x(0x00FF000000000000ll);
    const __m256i a = AlphaInEveryLaneWide(s);
    const __m256i fs = _mm256_or_si256(_mm256_and_si256(a, colourLanes), alphaLane);
    const __m256i fd = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
    return _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(s, fs), 8),
                            _mm256_srli_epi16(_mm256_mullo_epi16(d, fd), 8));
}

WIDE void BlendRowWide(const uint32_t* from, uint32_t* to, int width, int& done) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaBytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + x));
        __m256i* at = reinterpret_cast<__m256i*>(to + x);
        const __m256i alpha = _mm256_and_si256(s, alphaBytes);
        const __m256i clear = _mm256_cmpeq_epi32(alpha, zero);
        const __m256i opaque = _mm256_cmpeq_epi32(alpha, alphaBytes);
        // A movemask of -1 means all 32 compare bytes are set: all eight pixels are clear and the
        // target stays as it is.
        if (_mm256_movemask_epi8(clear) == -1) continue;
        if (_mm256_movemask_epi8(opaque) == -1) {
            _mm256_storeu_si256(at, s);
            continue;
        }
        const __m256i d = _mm256_loadu_si256(at);
        // Unpack and pack both work inside each 128-bit half, so they undo each other and every
        // pixel comes back to its own place.
        const __m256i blended =
            _mm256_packus_epi16(BlendHalfWide(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero)),
                                BlendHalfWide(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero)));
        const __m256i between = _mm256_andnot_si256(_mm256_or_si256(clear, opaque), blended);
        _mm256_storeu_si256(at, _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(opaque, s), _mm256_and_si256(clear, d)),
                                                between));
    }
    // How many pixels were done, a multiple of eight; the SSE2 and scalar loops carry on from
    // there.
    done = x;
}

WIDE inline __m256i BlendTintedHalfWide(__m256i s, __m256i d, __m256i m) {
    const __m256i alphaLane = _mm256_set1_epi64x(static_cast<long long>(0xFFFF000000000000ull));
    const __m256i tinted = Div255Wide(_mm256_mullo_epi16(s, m));
    const __m256i a = AlphaInEveryLaneWide(tinted);
    const __m256i fs =
        _mm256_or_si256(_mm256_andnot_si256(alphaLane, a), _mm256_and_si256(alphaLane, _mm256_set1_epi16(255)));
    const __m256i fd = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
    return _mm256_add_epi16(Div255Wide(_mm256_mullo_epi16(tinted, fs)), Div255Wide(_mm256_mullo_epi16(d, fd)));
}

WIDE void BlendTintedRowWide(const uint32_t* from, uint32_t* to, int width, uint32_t argb, int& done) {
    // Lays out the tint as 16-bit lanes, blue, green, red, alpha from the lowest, one pixel's
    // worth per 64 bits, to match the widened source.
    const uint64_t lanes = uint64_t(argb >> 24) << 48 | uint64_t(argb >> 16 & 0xFF) << 32 | uint64_t(argb >> 8 & 0xFF) << 16 |
                           uint64_t(argb & 0xFF);
    const __m256i m = _mm256_set1_epi64x(static_cast<long long>(lanes));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaBytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + x));
        // Only whole groups of clear pixels are skipped. A clear pixel among others still comes
        // out unchanged, since a = 0 leaves 255 * d / 255 = d.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(s, alphaBytes), zero)) == -1) continue;
        __m256i* at = reinterpret_cast<__m256i*>(to + x);
        const __m256i d = _mm256_loadu_si256(at);
        _mm256_storeu_si256(at, _mm256_packus_epi16(
                                    BlendTintedHalfWide(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), m),
                                    BlendTintedHalfWide(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), m)));
    }
    done = x;
}
#undef WIDE

// The comma runs __builtin_cpu_init first, which __builtin_cpu_supports needs when it runs during
// static initialisation as here.
bool wideBlits = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
#endif

void BlendRow(const uint32_t* from, uint32_t* to, int width) {
    int x = 0;
#if defined(KESTOVAR_WIDE_BLITS)
    // Width 13 with AVX2 does 8 pixels here, 4 in the SSE2 loop and 1 in the scalar loop; without
    // AVX2 the SSE2 loop does 12.
    if (wideBlits) BlendRowWide(from, to, width, x);
#endif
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
#if defined(KESTOVAR_WIDE_BLITS)
    if (wideBlits) BlendTintedRowWide(from, to, width, argb, x);
#endif
#if defined(__SSE2__)
    // _mm_set_epi16 starts from the highest lane, so lane 0 gets blue and lane 3 alpha, the order
    // of a widened pixel.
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

bool UseWideBlits(bool on) {
#if defined(KESTOVAR_WIDE_BLITS)
    __builtin_cpu_init();
    // Asking for on gives on only where the processor has AVX2; the value returned is the switch
    // as it now stands.
    wideBlits = on && __builtin_cpu_supports("avx2");
    return wideBlits;
#else
    return !on;
#endif
}

void BlendPixels(const uint32_t* from, int fromPitch, uint32_t* to, int toPitch, int width, int height, uint32_t argb,
                 bool asTriangles) {
    // 0xFFFFFFFF is a white tint at full alpha, so the untinted rounding applies. Triangles take
    // the tinted path even then, and its / 255 differs from >> 8: source red 255 at a = 128 gives
    // 128 there but 127 in Blend.
    if (argb == 0xFFFFFFFFu && !asTriangles) {
        for (int y = 0; y < height; ++y, from += fromPitch, to += toPitch) BlendRow(from, to, width);
        return;
    }
    for (int y = 0; y < height; ++y, from += fromPitch, to += toPitch) BlendTintedRow(from, to, width, argb);
}

void FillPixels(uint32_t* to, int toPitch, int width, int height, uint32_t argb) {
    // Stores argb as it is, alpha included, with no blending.
    for (int y = 0; y < height; ++y, to += toPitch)
        for (int x = 0; x < width; ++x) to[x] = argb;
}

void CopyPixels(const uint32_t* from, int fromPitch, uint32_t* to, int toPitch, int width, int height) {
    // Copies width pixels per row; whatever lies between width and the pitch is left untouched.
    for (int y = 0; y < height; ++y, from += fromPitch, to += toPitch)
        std::memcpy(to, from, static_cast<size_t>(width) * sizeof(uint32_t));
}

}  // namespace platform
