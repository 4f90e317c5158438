// SPDX-License-Identifier: MIT
#include "effects/water.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "effects/avx2.h"
#include "effects/row_bands.h"
#include "effects/tables.h"
#include "effects/vector_unit.h"
#include "gfxlib/video.h"

namespace tolvin {

std::int32_t WaterField[2][64000];
std::uint8_t WaterPage = 0;
std::uint8_t WaterDamping = 4;
std::uint8_t WaterDropAngleX = 0;
std::uint8_t WaterDropAngleY = 0;

namespace {

constexpr int fieldWidth = 320;
constexpr int fieldHeight = 200;

std::int32_t* currentPage() {
    return WaterField[WaterPage & 1];
}

std::int32_t* previousPage() {
    return WaterField[(WaterPage & 1) ^ 1];
}

// Two rows of the wave rule, y and y + 1: the new height from the eight neighbours of now,
// minus then, damped. Only then is written, so the order of the cells does not matter. The
// rows share the loads of their common neighbours, since the step is bound by its loads.
// The plain way, for the columns from x to the last but one.
void waveRowsFrom(const std::int32_t* now, std::int32_t* then, int y, int damping, int x) {
    const std::int32_t* r0 = now + (y - 1) * fieldWidth;
    const std::int32_t* r1 = r0 + fieldWidth;
    const std::int32_t* r2 = r1 + fieldWidth;
    const std::int32_t* r3 = r2 + fieldWidth;
    std::int32_t* out0 = then + y * fieldWidth;
    std::int32_t* out1 = out0 + fieldWidth;
    for (; x < fieldWidth - 1; ++x) {
        const std::int32_t inner = r1[x - 1] + r1[x + 1] + r2[x - 1] + r2[x + 1];
        const std::int32_t v0 = ((r0[x - 1] + r0[x] + r0[x + 1] + inner + r2[x]) >> 2) - out0[x];
        const std::int32_t v1 = ((r3[x - 1] + r3[x] + r3[x + 1] + inner + r1[x]) >> 2) - out1[x];
        out0[x] = v0 - (v0 >> damping);
        out1[x] = v1 - (v1 >> damping);
    }
}

void waveRowsPlain(const std::int32_t* now, std::int32_t* then, int y, int damping) {
    waveRowsFrom(now, then, y, damping, 1);
}

#if defined(__SSE2__)
void waveRowsSse2(const std::int32_t* now, std::int32_t* then, int y, int damping) {
    const std::int32_t* r0 = now + (y - 1) * fieldWidth;
    const std::int32_t* r1 = r0 + fieldWidth;
    const std::int32_t* r2 = r1 + fieldWidth;
    const std::int32_t* r3 = r2 + fieldWidth;
    std::int32_t* out0 = then + y * fieldWidth;
    std::int32_t* out1 = out0 + fieldWidth;
    int x = 1;
    const auto load = [](const std::int32_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    const auto triple = [&](const std::int32_t* row) {
        return _mm_add_epi32(_mm_add_epi32(load(row - 1), load(row)), load(row + 1));
    };
    const __m128i shift = _mm_cvtsi32_si128(damping);
    const auto damp = [&](__m128i sum, std::int32_t* out) {
        const __m128i v = _mm_sub_epi32(_mm_srai_epi32(sum, 2), load(out));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_sub_epi32(v, _mm_sra_epi32(v, shift)));
    };
    for (; x + 4 <= fieldWidth - 1; x += 4) {
        const __m128i sides1 = _mm_add_epi32(load(r1 + x - 1), load(r1 + x + 1));
        const __m128i sides2 = _mm_add_epi32(load(r2 + x - 1), load(r2 + x + 1));
        const __m128i inner = _mm_add_epi32(sides1, sides2);
        damp(_mm_add_epi32(_mm_add_epi32(triple(r0 + x), inner), load(r2 + x)), out0 + x);
        damp(_mm_add_epi32(_mm_add_epi32(triple(r3 + x), inner), load(r1 + x)), out1 + x);
    }
    waveRowsFrom(now, then, y, damping, x);
}
#endif

// The render's sample: index sy * 320 + sx as it stands, so a column beyond the left or right
// edge continues in the neighbouring row. Only an index outside the picture falls back to the
// picture's pixel nearest to (sx, sy).

// One row of the render the plain way, in 64 bits, for heights of any size: the slope
// displaces the sample and shades it.
void renderRowExact(const std::int32_t* heights, const std::uint8_t* background, std::uint8_t* frame, int y) {
    const std::int32_t* h = heights + y * fieldWidth;
    std::uint8_t* out = frame + y * fieldWidth;
    out[0] = 0;
    out[fieldWidth - 1] = 0;
    for (int x = 1; x < fieldWidth - 1; ++x) {
        const std::int64_t dx = std::int64_t{h[x]} - h[x + 1];
        const std::int64_t dy = std::int64_t{h[x]} - h[x + fieldWidth];
        const std::int64_t sx = x + (dx >> 3);
        const std::int64_t sy = y + (dy >> 3);
        const std::int64_t index = sy * fieldWidth + sx;
        const std::int64_t sample =
            index >= 0 && index < fieldWidth * fieldHeight
                ? index
                : std::clamp<std::int64_t>(sy, 0, fieldHeight - 1) * fieldWidth + std::clamp<std::int64_t>(sx, 0, fieldWidth - 1);
        const std::int64_t shade = 128 - dx;
        out[x] = static_cast<std::uint8_t>(std::clamp<std::int64_t>((background[sample] * shade) >> 7, 0, 255));
    }
}

#if defined(__SSE2__)

// The lanes below are exact while every height of the row and of the row under it lies within
// -2^16..2^16 - 1: then every slope is below 2^17, its eighth and the sample's column and row
// fit 16 bits, and a shade held to 16 bits clamps to the same 0 or 255. Damped waves stay far
// inside; a row with a height beyond goes the exact way.
constexpr std::int32_t laneHeightBias = 1 << 16;
constexpr int laneHeightBits = 17;

// The sample offsets of eight pixels, by the rule above, in 16-bit lanes (every offset is below
// 64000). The index sy * 320 + sx is formed twice: exactly in 32 bits to tell whether it falls
// inside the picture, and in 16 bits, which is exact wherever it does.
__m128i sampleOffsets(__m128i columns, __m128i row, __m128i dxLow, __m128i dxHigh, __m128i dyLow,
                      __m128i dyHigh) {
    const __m128i shiftX = _mm_packs_epi32(_mm_srai_epi32(dxLow, 3), _mm_srai_epi32(dxHigh, 3));
    const __m128i shiftY = _mm_packs_epi32(_mm_srai_epi32(dyLow, 3), _mm_srai_epi32(dyHigh, 3));
    const __m128i sx = _mm_adds_epi16(columns, shiftX);
    const __m128i sy = _mm_adds_epi16(row, shiftY);
    const __m128i rowBytes = _mm_set1_epi16(fieldWidth);
    const __m128i index = _mm_add_epi16(_mm_mullo_epi16(sy, rowBytes), sx);

    // The usual case: a row from 1 to 198 and a column from -320 to 639 always give an index
    // inside the picture. Tested as unsigned distances from the ranges' starts.
    const __m128i columnOut = _mm_subs_epu16(_mm_add_epi16(sx, _mm_set1_epi16(fieldWidth)),
                                             _mm_set1_epi16(3 * fieldWidth - 1));
    const __m128i rowOut = _mm_subs_epu16(_mm_sub_epi16(sy, _mm_set1_epi16(1)), _mm_set1_epi16(fieldHeight - 3));
    const __m128i outside = _mm_or_si128(columnOut, rowOut);
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(outside, _mm_setzero_si128())) == 0xFFFF) return index;

    // madd multiplies the (sx, sy) pairs by (1, 320) and adds them; an unsigned comparison with
    // 64000 (signed, after flipping the sign bits) tells the indices inside the picture.
    const __m128i weights = _mm_set1_epi32(fieldWidth << 16 | 1);
    const __m128i signBit = _mm_set1_epi32(INT32_MIN);
    const __m128i end = _mm_set1_epi32(INT32_MIN + fieldWidth * fieldHeight);
    const auto inside = [&](__m128i index) { return _mm_cmpgt_epi32(end, _mm_xor_si128(index, signBit)); };
    const __m128i insideMask =
        _mm_packs_epi32(inside(_mm_madd_epi16(_mm_unpacklo_epi16(sx, sy), weights)),
                        inside(_mm_madd_epi16(_mm_unpackhi_epi16(sx, sy), weights)));

    const __m128i zero = _mm_setzero_si128();
    const __m128i nearestX = _mm_min_epi16(_mm_max_epi16(sx, zero), _mm_set1_epi16(fieldWidth - 1));
    const __m128i nearestY = _mm_min_epi16(_mm_max_epi16(sy, zero), _mm_set1_epi16(fieldHeight - 1));
    const __m128i nearest = _mm_add_epi16(_mm_mullo_epi16(nearestY, rowBytes), nearestX);
    return _mm_or_si128(_mm_and_si128(insideMask, index), _mm_andnot_si128(insideMask, nearest));
}

// The heights plus the bias, or-ed together: below 2^17 as unsigned while all of them fit.
__m128i biased(__m128i heights) {
    return _mm_add_epi32(heights, _mm_set1_epi32(laneHeightBias));
}
bool spreadFits(__m128i spread) {
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(spread, laneHeightBits), _mm_setzero_si128())) == 0xFFFF;
}

bool heightsFitLanes(const std::int32_t* row) {
    __m128i spread = _mm_setzero_si128();
    for (int x = 0; x < fieldWidth; x += 4) {
        spread = _mm_or_si128(spread, biased(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x))));
    }
    return spreadFits(spread);
}

// One row of the render, eight pixels at a time, the shades in 16-bit lanes; unless its heights
// or those of the row below leave the lanes' range, then the exact way. rowFits tells whether the
// row's own heights fit; the result, whether those of the row below do, serves the next row.
bool renderRowSse2(const std::int32_t* heights, const std::uint8_t* background, std::uint8_t* frame, int y,
                   bool rowFits) {
    const std::int32_t* h = heights + y * fieldWidth;
    std::uint8_t* out = frame + y * fieldWidth;
    alignas(16) std::uint16_t offsets[fieldWidth];
    alignas(16) std::int16_t shades[fieldWidth];
    alignas(16) std::uint8_t samples[fieldWidth];
    const __m128i flat = _mm_set1_epi32(128);
    const __m128i row = _mm_set1_epi16(static_cast<std::int16_t>(y));
    const __m128i nextColumns = _mm_set1_epi16(8);
    __m128i columns = _mm_set_epi16(7, 6, 5, 4, 3, 2, 1, 0);
    __m128i spread = _mm_setzero_si128();   // of the row below
    const auto load = [](const std::int32_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    // Columns 0 and 319 are worked out too (from the next row's first height) and never shown.
    for (int x = 0; x < fieldWidth; x += 8) {
        const __m128i here = load(h + x), hereHigh = load(h + x + 4);
        const __m128i below = load(h + x + fieldWidth), belowHigh = load(h + x + 4 + fieldWidth);
        spread = _mm_or_si128(spread, _mm_or_si128(biased(below), biased(belowHigh)));
        const __m128i dxLow = _mm_sub_epi32(here, load(h + x + 1));
        const __m128i dxHigh = _mm_sub_epi32(hereHigh, load(h + x + 5));
        const __m128i dyLow = _mm_sub_epi32(here, below);
        const __m128i dyHigh = _mm_sub_epi32(hereHigh, belowHigh);
        _mm_store_si128(reinterpret_cast<__m128i*>(offsets + x),
                        sampleOffsets(columns, row, dxLow, dxHigh, dyLow, dyHigh));
        const __m128i shade = _mm_packs_epi32(_mm_sub_epi32(flat, dxLow), _mm_sub_epi32(flat, dxHigh));
        _mm_store_si128(reinterpret_cast<__m128i*>(shades + x), shade);
        columns = _mm_add_epi16(columns, nextColumns);
    }
    const bool belowFits = spreadFits(spread);
    if (!rowFits || !belowFits) {
        renderRowExact(heights, background, frame, y);
        return belowFits;
    }
#pragma GCC unroll 8
    for (int x = 0; x < fieldWidth; ++x) samples[x] = background[offsets[x]];
    const __m128i zero = _mm_setzero_si128();
    for (int x = 0; x < fieldWidth; x += 8) {
        const __m128i p = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples + x)), zero);
        const __m128i shade = _mm_load_si128(reinterpret_cast<const __m128i*>(shades + x));
        const __m128i low = _mm_mullo_epi16(p, shade);
        const __m128i high = _mm_mulhi_epi16(p, shade);
        const __m128i first = _mm_srai_epi32(_mm_unpacklo_epi16(low, high), 7);
        const __m128i second = _mm_srai_epi32(_mm_unpackhi_epi16(low, high), 7);
        // Saturating packs: below 0 gives 0, above 255 gives 255.
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(first, second), zero);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), bytes);
    }
    out[0] = 0;
    out[fieldWidth - 1] = 0;
    return belowFits;
}

#endif

#if EFFECTS_AVX2 && defined(__SSE2__)

// The render's sixteen pixels a step with AVX2, in 16-bit lanes from the start: exact while
// every height of the row and of the row below lies within -2^14..2^14 - 1 (the narrow lanes),
// as the damped waves nearly always do; then every slope fits 16 bits. The offsets need no
// check while every sample lies at most 320 columns across and inside rows 1..198 (the
// index's column is then within -320..639); a row beyond is worked out again with each sample
// checked, and one with heights beyond goes the SSE2 way.
// The lanes come out of the packs in the order of lanesOrder, kept through the look-ups and
// the shading and undone by the last permutation.
constexpr std::int16_t narrowHeightBias = 1 << 14;

bool heightsFitNarrowLanes(const std::int32_t* row) {
    __m128i spread = _mm_setzero_si128();
    for (int x = 0; x < fieldWidth; x += 4) {
        spread =
            _mm_or_si128(spread, _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)),
                                               _mm_set1_epi32(narrowHeightBias)));
    }
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(spread, 15), _mm_setzero_si128())) == 0xFFFF;
}

AVX2_CODE __m256i loadHeights(const std::int32_t* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

AVX2_CODE __m256i packedHeights(const std::int32_t* at) {
    return _mm256_packs_epi32(loadHeights(at), loadHeights(at + 8));
}

// Whether the samples of half the lanes lie inside the picture, from their columns and rows:
// their index in 32 bits.
AVX2_CODE __m256i insideHalf(__m128i sx, __m128i sy) {
    const __m256i index =
        _mm256_add_epi32(_mm256_mullo_epi32(_mm256_cvtepi16_epi32(sy), _mm256_set1_epi32(fieldWidth)),
                         _mm256_cvtepi16_epi32(sx));
    // Unsigned below 64000: a signed comparison once the sign bits are flipped.
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(INT32_MIN + fieldWidth * fieldHeight),
                              _mm256_xor_si256(index, _mm256_set1_epi32(INT32_MIN)));
}

// The samples' index where they lie inside the picture, else their nearest pixel's, from their
// columns and rows; the index as the lanes wrapped it (wrapped) is right wherever it is inside.
AVX2_CODE __m256i everySampleIndex(__m256i wrapped, __m256i sx, __m256i sy) {
    const __m256i inside = _mm256_permute4x64_epi64(
        _mm256_packs_epi32(insideHalf(_mm256_castsi256_si128(sx), _mm256_castsi256_si128(sy)),
                           insideHalf(_mm256_extracti128_si256(sx, 1), _mm256_extracti128_si256(sy, 1))),
        0xD8);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i nearestX = _mm256_min_epi16(_mm256_max_epi16(sx, zero), _mm256_set1_epi16(fieldWidth - 1));
    const __m256i nearestY = _mm256_min_epi16(_mm256_max_epi16(sy, zero), _mm256_set1_epi16(fieldHeight - 1));
    const __m256i nearest =
        _mm256_add_epi16(_mm256_mullo_epi16(nearestY, _mm256_set1_epi16(fieldWidth)), nearestX);
    return _mm256_blendv_epi8(nearest, wrapped, inside);
}

// The offsets and shades of row y's pixels, in the lanes' order; belowFits tells whether the
// heights of the row below fit the narrow lanes. Unless everySample, the offsets are taken
// unchecked, and the result tells whether every sample lies where that is exact; with it, each
// is checked: the index in 32 bits, and the nearest pixel where that falls outside.
template <bool everySample>
AVX2_CODE bool laneSamplesAvx2(const std::int32_t* h, int y, std::uint16_t* offsets, std::uint16_t* shades,
                               bool* belowFits) {
    const __m256i rowBytes = _mm256_set1_epi16(fieldWidth);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i flat = _mm256_set1_epi16(128);
    const __m256i bias = _mm256_set1_epi16(narrowHeightBias);
    const __m256i lanesOrder = _mm256_setr_epi16(0, 1, 2, 3, 8, 9, 10, 11, 4, 5, 6, 7, 12, 13, 14, 15);
    __m256i here = _mm256_add_epi16(lanesOrder, _mm256_set1_epi16(static_cast<std::int16_t>(y * fieldWidth)));
    __m256i spread = zero;  // of the row below, biased: its sign bits stay clear while the heights fit
    __m256i lowX = zero, highX = zero, lowY = zero, highY = zero;
    for (int x = 0; x < fieldWidth; x += 16) {
        const __m256i height = packedHeights(h + x);
        const __m256i below = packedHeights(h + x + fieldWidth);
        spread = _mm256_or_si256(spread, _mm256_add_epi16(below, bias));
        const __m256i dx = _mm256_sub_epi16(height, packedHeights(h + x + 1));
        const __m256i shiftX = _mm256_srai_epi16(dx, 3);
        const __m256i shiftY = _mm256_srai_epi16(_mm256_sub_epi16(height, below), 3);
        lowX = _mm256_min_epi16(lowX, shiftX);
        highX = _mm256_max_epi16(highX, shiftX);
        lowY = _mm256_min_epi16(lowY, shiftY);
        highY = _mm256_max_epi16(highY, shiftY);
        __m256i index =
            _mm256_add_epi16(_mm256_add_epi16(here, shiftX), _mm256_mullo_epi16(shiftY, rowBytes));
        if (everySample) {
            const __m256i sx = _mm256_add_epi16(
                _mm256_add_epi16(lanesOrder, _mm256_set1_epi16(static_cast<std::int16_t>(x))), shiftX);
            const __m256i sy = _mm256_add_epi16(_mm256_set1_epi16(static_cast<std::int16_t>(y)), shiftY);
            index = everySampleIndex(index, sx, sy);
        }
        _mm256_store_si256(reinterpret_cast<__m256i*>(offsets + x), index);
        // The shade held to 0..32767, which clamps alike, and doubled for the product below.
        const __m256i shade = _mm256_max_epi16(_mm256_subs_epi16(flat, dx), zero);
        _mm256_store_si256(reinterpret_cast<__m256i*>(shades + x), _mm256_slli_epi16(shade, 1));
        here = _mm256_add_epi16(here, _mm256_set1_epi16(16));
    }
    *belowFits = _mm256_testz_si256(spread, _mm256_set1_epi16(INT16_MIN));
    if (everySample) return true;
    const __m256i beyond = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpgt_epi16(_mm256_set1_epi16(-fieldWidth), lowX),
                        _mm256_cmpgt_epi16(highX, _mm256_set1_epi16(fieldWidth))),
        _mm256_or_si256(
            _mm256_cmpgt_epi16(_mm256_set1_epi16(static_cast<std::int16_t>(1 - y)), lowY),
            _mm256_cmpgt_epi16(highY, _mm256_set1_epi16(static_cast<std::int16_t>(fieldHeight - 2 - y)))));
    return _mm256_testz_si256(beyond, beyond);
}

// Sixteen samples shaded: the sample in the high byte times the doubled shade, whose high half
// is the sample times the shade over 128, exactly; then held to 255.
AVX2_CODE __m256i shadedSamples(const std::uint8_t* samples, const std::uint16_t* shades) {
    const __m256i p =
        _mm256_slli_epi16(_mm256_cvtepu8_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(samples))), 8);
    const __m256i product =
        _mm256_mulhi_epu16(p, _mm256_load_si256(reinterpret_cast<const __m256i*>(shades)));
    return _mm256_min_epu16(product, _mm256_set1_epi16(255));
}

// rowFits and the result as renderRowSse2's, for the narrow lanes.
AVX2_CODE bool renderRowAvx2(const std::int32_t* heights, const std::uint8_t* background, std::uint8_t* frame,
                             int y, bool rowFits) {
    const std::int32_t* h = heights + y * fieldWidth;
    std::uint8_t* out = frame + y * fieldWidth;
    alignas(32) std::uint16_t offsets[fieldWidth];
    alignas(32) std::uint16_t shades[fieldWidth];
    alignas(32) std::uint8_t samples[fieldWidth];
    bool belowFits = false;
    const bool unchecked = laneSamplesAvx2<false>(h, y, offsets, shades, &belowFits);
    if (!rowFits || !belowFits) {
        renderRowSse2(heights, background, frame, y, heightsFitLanes(h));
        return belowFits;
    }
    if (!unchecked) laneSamplesAvx2<true>(h, y, offsets, shades, &belowFits);
#pragma GCC unroll 8
    for (int x = 0; x < fieldWidth; ++x) samples[x] = background[offsets[x]];
    const __m256i bytesOrder = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    for (int x = 0; x < fieldWidth; x += 32) {
        const __m256i bytes = _mm256_packus_epi16(shadedSamples(samples + x, shades + x),
                                                  shadedSamples(samples + x + 16, shades + x + 16));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                            _mm256_permutevar8x32_epi32(bytes, bytesOrder));
    }
    out[0] = 0;
    out[fieldWidth - 1] = 0;
    return belowFits;
}

AVX2_CODE void waveRowsAvx2(const std::int32_t* now, std::int32_t* then, int y, int damping) {
    const std::int32_t* r0 = now + (y - 1) * fieldWidth;
    const std::int32_t* r1 = r0 + fieldWidth;
    const std::int32_t* r2 = r1 + fieldWidth;
    const std::int32_t* r3 = r2 + fieldWidth;
    std::int32_t* out0 = then + y * fieldWidth;
    std::int32_t* out1 = out0 + fieldWidth;
    const __m128i shift = _mm_cvtsi32_si128(damping);
    int x = 1;
    for (; x + 8 <= fieldWidth - 1; x += 8) {
        const __m256i inner =
            _mm256_add_epi32(_mm256_add_epi32(loadHeights(r1 + x - 1), loadHeights(r1 + x + 1)),
                             _mm256_add_epi32(loadHeights(r2 + x - 1), loadHeights(r2 + x + 1)));
        const __m256i top = _mm256_add_epi32(_mm256_add_epi32(loadHeights(r0 + x - 1), loadHeights(r0 + x)),
                                             _mm256_add_epi32(loadHeights(r0 + x + 1), loadHeights(r2 + x)));
        const __m256i bottom =
            _mm256_add_epi32(_mm256_add_epi32(loadHeights(r3 + x - 1), loadHeights(r3 + x)),
                             _mm256_add_epi32(loadHeights(r3 + x + 1), loadHeights(r1 + x)));
        const __m256i v0 =
            _mm256_sub_epi32(_mm256_srai_epi32(_mm256_add_epi32(top, inner), 2), loadHeights(out0 + x));
        const __m256i v1 =
            _mm256_sub_epi32(_mm256_srai_epi32(_mm256_add_epi32(bottom, inner), 2), loadHeights(out1 + x));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out0 + x),
                            _mm256_sub_epi32(v0, _mm256_sra_epi32(v0, shift)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out1 + x),
                            _mm256_sub_epi32(v1, _mm256_sra_epi32(v1, shift)));
    }
    waveRowsFrom(now, then, y, damping, x);
}

// The same with AVX-512, thirty-two pixels a step; the lanes of a pack come in the order of
// lanesOrder, undone by the last permutation. (GCC 12's own AVX-512 headers start some results
// from an undefined value, and its warning about that is no fault of this code.)
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
AVX512_CODE __m512i packedHeights512(const std::int32_t* at) {
    return _mm512_packs_epi32(_mm512_loadu_si512(at), _mm512_loadu_si512(at + 16));
}

// As insideHalf and everySampleIndex.
AVX512_CODE __mmask16 insideHalf512(__m256i sx, __m256i sy) {
    const __m512i index =
        _mm512_add_epi32(_mm512_mullo_epi32(_mm512_cvtepi16_epi32(sy), _mm512_set1_epi32(fieldWidth)),
                         _mm512_cvtepi16_epi32(sx));
    return _mm512_cmplt_epu32_mask(index, _mm512_set1_epi32(fieldWidth * fieldHeight));
}

AVX512_CODE __m512i everySampleIndex512(__m512i wrapped, __m512i sx, __m512i sy) {
    const __mmask32 inside =
        __mmask32{insideHalf512(_mm512_castsi512_si256(sx), _mm512_castsi512_si256(sy))} |
        __mmask32{insideHalf512(_mm512_extracti64x4_epi64(sx, 1), _mm512_extracti64x4_epi64(sy, 1))} << 16;
    const __m512i zero = _mm512_setzero_si512();
    const __m512i nearestX = _mm512_min_epi16(_mm512_max_epi16(sx, zero), _mm512_set1_epi16(fieldWidth - 1));
    const __m512i nearestY = _mm512_min_epi16(_mm512_max_epi16(sy, zero), _mm512_set1_epi16(fieldHeight - 1));
    const __m512i nearest =
        _mm512_add_epi16(_mm512_mullo_epi16(nearestY, _mm512_set1_epi16(fieldWidth)), nearestX);
    return _mm512_mask_blend_epi16(inside, nearest, wrapped);
}

template <bool everySample>
AVX512_CODE bool laneSamplesAvx512(const std::int32_t* h, int y, std::uint16_t* offsets,
                                   std::uint16_t* shades, bool* belowFits) {
    const __m512i rowBytes = _mm512_set1_epi16(fieldWidth);
    const __m512i zero = _mm512_setzero_si512();
    const __m512i flat = _mm512_set1_epi16(128);
    const __m512i bias = _mm512_set1_epi16(narrowHeightBias);
    alignas(64) static constexpr std::int16_t lanesOrder[32] = {0,  1,  2,  3,  16, 17, 18, 19, 4,  5,  6,
                                                                7,  20, 21, 22, 23, 8,  9,  10, 11, 24, 25,
                                                                26, 27, 12, 13, 14, 15, 28, 29, 30, 31};
    __m512i here = _mm512_add_epi16(_mm512_load_si512(lanesOrder),
                                    _mm512_set1_epi16(static_cast<std::int16_t>(y * fieldWidth)));
    __m512i spread = zero;
    __m512i lowX = zero, highX = zero, lowY = zero, highY = zero;
    for (int x = 0; x < fieldWidth; x += 32) {
        const __m512i height = packedHeights512(h + x);
        const __m512i below = packedHeights512(h + x + fieldWidth);
        spread = _mm512_or_si512(spread, _mm512_add_epi16(below, bias));
        const __m512i dx = _mm512_sub_epi16(height, packedHeights512(h + x + 1));
        const __m512i shiftX = _mm512_srai_epi16(dx, 3);
        const __m512i shiftY = _mm512_srai_epi16(_mm512_sub_epi16(height, below), 3);
        lowX = _mm512_min_epi16(lowX, shiftX);
        highX = _mm512_max_epi16(highX, shiftX);
        lowY = _mm512_min_epi16(lowY, shiftY);
        highY = _mm512_max_epi16(highY, shiftY);
        __m512i index =
            _mm512_add_epi16(_mm512_add_epi16(here, shiftX), _mm512_mullo_epi16(shiftY, rowBytes));
        if (everySample) {
            const __m512i sx =
                _mm512_add_epi16(_mm512_add_epi16(_mm512_load_si512(lanesOrder),
                                                  _mm512_set1_epi16(static_cast<std::int16_t>(x))),
                                 shiftX);
            const __m512i sy = _mm512_add_epi16(_mm512_set1_epi16(static_cast<std::int16_t>(y)), shiftY);
            index = everySampleIndex512(index, sx, sy);
        }
        _mm512_store_si512(offsets + x, index);
        const __m512i shade = _mm512_max_epi16(_mm512_subs_epi16(flat, dx), zero);
        _mm512_store_si512(shades + x, _mm512_slli_epi16(shade, 1));
        here = _mm512_add_epi16(here, _mm512_set1_epi16(32));
    }
    *belowFits = _mm512_test_epi16_mask(spread, _mm512_set1_epi16(INT16_MIN)) == 0;
    if (everySample) return true;
    const __mmask32 beyond =
        _mm512_cmpgt_epi16_mask(_mm512_set1_epi16(-fieldWidth), lowX) |
        _mm512_cmpgt_epi16_mask(highX, _mm512_set1_epi16(fieldWidth)) |
        _mm512_cmpgt_epi16_mask(_mm512_set1_epi16(static_cast<std::int16_t>(1 - y)), lowY) |
        _mm512_cmpgt_epi16_mask(highY, _mm512_set1_epi16(static_cast<std::int16_t>(fieldHeight - 2 - y)));
    return beyond == 0;
}

AVX512_CODE __m512i shadedSamples512(const std::uint8_t* samples, const std::uint16_t* shades) {
    const __m512i p = _mm512_slli_epi16(
        _mm512_cvtepu8_epi16(_mm256_load_si256(reinterpret_cast<const __m256i*>(samples))), 8);
    return _mm512_min_epu16(_mm512_mulhi_epu16(p, _mm512_load_si512(shades)), _mm512_set1_epi16(255));
}

AVX512_CODE bool renderRowAvx512(const std::int32_t* heights, const std::uint8_t* background,
                                 std::uint8_t* frame, int y, bool rowFits) {
    const std::int32_t* h = heights + y * fieldWidth;
    std::uint8_t* out = frame + y * fieldWidth;
    alignas(64) std::uint16_t offsets[fieldWidth];
    alignas(64) std::uint16_t shades[fieldWidth];
    alignas(64) std::uint8_t samples[fieldWidth];
    bool belowFits = false;
    const bool unchecked = laneSamplesAvx512<false>(h, y, offsets, shades, &belowFits);
    if (!rowFits || !belowFits) {
        renderRowSse2(heights, background, frame, y, heightsFitLanes(h));
        return belowFits;
    }
    if (!unchecked) laneSamplesAvx512<true>(h, y, offsets, shades, &belowFits);
#pragma GCC unroll 8
    for (int x = 0; x < fieldWidth; ++x) samples[x] = background[offsets[x]];
    alignas(64) static constexpr std::int32_t bytesOrder[16] = {0, 4, 8,  12, 1, 5, 9,  13,
                                                                2, 6, 10, 14, 3, 7, 11, 15};
    const __m512i order = _mm512_load_si512(bytesOrder);
    for (int x = 0; x < fieldWidth; x += 64) {
        const __m512i bytes = _mm512_packus_epi16(shadedSamples512(samples + x, shades + x),
                                                  shadedSamples512(samples + x + 32, shades + x + 32));
        _mm512_storeu_si512(out + x, _mm512_permutexvar_epi32(order, bytes));
    }
    out[0] = 0;
    out[fieldWidth - 1] = 0;
    return belowFits;
}

AVX512_CODE __m512i masked(__mmask16 cells, const std::int32_t* at) {
    return _mm512_maskz_loadu_epi32(cells, at);
}

AVX512_CODE void waveRowsAvx512(const std::int32_t* now, std::int32_t* then, int y, int damping) {
    const std::int32_t* r0 = now + (y - 1) * fieldWidth;
    const std::int32_t* r1 = r0 + fieldWidth;
    const std::int32_t* r2 = r1 + fieldWidth;
    const std::int32_t* r3 = r2 + fieldWidth;
    std::int32_t* out0 = then + y * fieldWidth;
    std::int32_t* out1 = out0 + fieldWidth;
    const __m128i shift = _mm_cvtsi32_si128(damping);
    // Columns 1..318: nineteen steps of sixteen and one of fourteen, its last two lanes masked.
    for (int x = 1; x < fieldWidth - 1; x += 16) {
        const __mmask16 cells =
            x + 16 <= fieldWidth - 1 ? __mmask16(0xFFFF) : __mmask16((1u << (fieldWidth - 1 - x)) - 1);
        const __m512i inner =
            _mm512_add_epi32(_mm512_add_epi32(masked(cells, r1 + x - 1), masked(cells, r1 + x + 1)),
                             _mm512_add_epi32(masked(cells, r2 + x - 1), masked(cells, r2 + x + 1)));
        const __m512i top =
            _mm512_add_epi32(_mm512_add_epi32(masked(cells, r0 + x - 1), masked(cells, r0 + x)),
                             _mm512_add_epi32(masked(cells, r0 + x + 1), masked(cells, r2 + x)));
        const __m512i bottom =
            _mm512_add_epi32(_mm512_add_epi32(masked(cells, r3 + x - 1), masked(cells, r3 + x)),
                             _mm512_add_epi32(masked(cells, r3 + x + 1), masked(cells, r1 + x)));
        const __m512i v0 =
            _mm512_sub_epi32(_mm512_srai_epi32(_mm512_add_epi32(top, inner), 2), masked(cells, out0 + x));
        const __m512i v1 =
            _mm512_sub_epi32(_mm512_srai_epi32(_mm512_add_epi32(bottom, inner), 2), masked(cells, out1 + x));
        _mm512_mask_storeu_epi32(out0 + x, cells, _mm512_sub_epi32(v0, _mm512_sra_epi32(v0, shift)));
        _mm512_mask_storeu_epi32(out1 + x, cells, _mm512_sub_epi32(v1, _mm512_sra_epi32(v1, shift)));
    }
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif

bool heightsNeverFit(const std::int32_t*) {
    return false;
}

bool renderRowPlain(const std::int32_t* heights, const std::uint8_t* background, std::uint8_t* frame, int y,
                    bool) {
    renderRowExact(heights, background, frame, y);
    return false;
}

// One unit's way of stepping and drawing rows. render(heights, background, frame, y, rowFits)
// draws row y; rowFits tells whether the row's own heights fit the unit's lanes (fits()), the
// result whether those of the row below do, which serves the next row.
struct WaterRows {
    void (*wave)(const std::int32_t* now, std::int32_t* then, int y, int damping);
    bool (*render)(const std::int32_t* heights, const std::uint8_t* background, std::uint8_t* frame, int y,
                   bool rowFits);
    bool (*fits)(const std::int32_t* row);
};

WaterRows waterRowsFor(VectorUnit unit) {
#if EFFECTS_AVX2 && defined(__SSE2__)
    if (unit == VectorUnit::avx512) return {waveRowsAvx512, renderRowAvx512, heightsFitNarrowLanes};
    if (unit == VectorUnit::avx2) return {waveRowsAvx2, renderRowAvx2, heightsFitNarrowLanes};
#endif
#if defined(__SSE2__)
    if (unit != VectorUnit::plain) return {waveRowsSse2, renderRowSse2, heightsFitLanes};
#endif
    (void)unit;
    return {waveRowsPlain, renderRowPlain, heightsNeverFit};
}

// The wave of the row pairs first..last (pair p holds rows 2p + 1 and 2p + 2), each row drawn
// as soon as the new heights under it are in. The render of row y needs the new heights of row
// y + 1, so it trails the wave while the rows are still in cache. The last pair's second row is
// drawn here only when asked (lastRowToo): when the row under it is the field's edge, which no
// wave writes. Each row's heights are checked once for the render's lanes, as the row below of
// the row before.
void waveAndRender(const WaterRows& rows, const std::int32_t* now, std::int32_t* then, int damping,
                   const std::uint8_t* pixels, std::uint8_t* frame, int firstPair, int lastPair,
                   bool lastRowToo) {
    const int firstRow = 2 * firstPair + 1;
    bool rowFits = false;
    for (int y = firstRow; y <= 2 * lastPair + 1; y += 2) {
        rows.wave(now, then, y, damping);
        if (y == firstRow) rowFits = rows.fits(then + y * fieldWidth);
        if (y > firstRow) rowFits = rows.render(then, pixels, frame, y - 1, rowFits);
        rowFits = rows.render(then, pixels, frame, y, rowFits);
    }
    if (lastRowToo) rows.render(then, pixels, frame, 2 * lastPair + 2, rowFits);
}

}  // namespace

void waterDrop() {
    std::int32_t* prev = previousPage();
    const int x = 160 + (CosineTable[WaterDropAngleX] >> 1);
    const int y = 100 + (SineTable[WaterDropAngleY] >> 2);
    const int i = y * fieldWidth + x;
    prev[i + 1] = 1000;
    prev[i - 1] = 1000;
    prev[i + fieldWidth] = 1000;
    prev[i - fieldWidth] = 1000;
    prev[i] = 2000;
}

void waterUpdateDraw(const Picture* background) {
    const std::int32_t* now = currentPage();
    std::int32_t* then = previousPage();
    // A damping shift of 32 or more would be undefined; 31 already keeps the sign only.
    const int damping = std::min<int>(WaterDamping, 31);
    std::uint8_t* frame = backBuffer;
    std::fill_n(frame, fieldWidth, std::uint8_t{0});
    std::fill_n(frame + (fieldHeight - 1) * fieldWidth, fieldWidth, std::uint8_t{0});
    const std::uint8_t* pixels = background->pixels;
    // The wave writes each cell of then from now and from that cell alone, so bands of row
    // pairs can go side by side; only the last row of each band but the last needs the next
    // band's heights, and is drawn once every band is done, the bands' rows shared out again.
    constexpr int lastPair = (fieldHeight - 3) / 2;
    constexpr std::size_t frameBytes = fieldWidth * fieldHeight;
    const bool overlapping = bytesOverlap(pixels, frameBytes, frame, frameBytes);
    const std::int32_t bands = effectBands(lastPair + 1, overlapping);
    // A background that is the frame itself is read as the rows are written, pixel by pixel
    // in order; the lanes read a whole row before they write it, so they are left out.
    const WaterRows rows = waterRowsFor(overlapping ? VectorUnit::plain : vectorUnit());
    drawRowsInBands(0, lastPair, bands, [&](std::int32_t first, std::int32_t last) {
        waveAndRender(rows, now, then, damping, pixels, frame, first, last, last == lastPair);
    });
    drawRowsInBands(0, bands - 2, effectBands(bands - 1, overlapping),
                    [&](std::int32_t first, std::int32_t last) {
                        for (std::int32_t band = first; band <= last; ++band) {
                            const int y = 2 * bandRows(0, lastPair, band, bands).last + 2;
                            rows.render(then, pixels, frame, y, rows.fits(then + y * fieldWidth));
                        }
                    });
    WaterPage ^= 1;
}

void waterStamp(const Picture* mask, std::int32_t x, std::int32_t y) {
    if (mask->pixels == nullptr || mask->width <= 0 || mask->height <= 0) return;
    std::int32_t* prev = previousPage();
    // Clipped to the field: a mask placed partly outside presses only its part inside.
    const std::int64_t firstRow = std::max<std::int64_t>(0, -std::int64_t{y});
    const std::int64_t lastRow = std::min<std::int64_t>(mask->height - 1, fieldHeight - 1 - std::int64_t{y});
    const std::int64_t firstColumn = std::max<std::int64_t>(0, -std::int64_t{x});
    const std::int64_t lastColumn = std::min<std::int64_t>(mask->width - 1, fieldWidth - 1 - std::int64_t{x});
    for (std::int64_t r = firstRow; r <= lastRow; ++r) {
        const std::uint8_t* maskRow = mask->pixels + r * mask->width;
        std::int32_t* out = prev + (y + r) * fieldWidth + x;
        for (std::int64_t c = firstColumn; c <= lastColumn; ++c) {
            if (maskRow[c] != 0) out[c] = 2000;
        }
    }
}

}  // namespace tolvin
