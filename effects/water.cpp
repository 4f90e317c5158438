#include "effects/water.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "effects/tables.h"
#include "gfxlib/video.h"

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
void waveRows(const std::int32_t* now, std::int32_t* then, int y, int damping) {
    const std::int32_t* r0 = now + (y - 1) * fieldWidth;
    const std::int32_t* r1 = r0 + fieldWidth;
    const std::int32_t* r2 = r1 + fieldWidth;
    const std::int32_t* r3 = r2 + fieldWidth;
    std::int32_t* out0 = then + y * fieldWidth;
    std::int32_t* out1 = out0 + fieldWidth;
    int x = 1;
#if defined(__SSE2__)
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
#endif
    for (; x < fieldWidth - 1; ++x) {
        const std::int32_t inner = r1[x - 1] + r1[x + 1] + r2[x - 1] + r2[x + 1];
        const std::int32_t v0 = ((r0[x - 1] + r0[x] + r0[x + 1] + inner + r2[x]) >> 2) - out0[x];
        const std::int32_t v1 = ((r3[x - 1] + r3[x] + r3[x + 1] + inner + r1[x]) >> 2) - out1[x];
        out0[x] = v0 - (v0 >> damping);
        out1[x] = v1 - (v1 >> damping);
    }
}

// The render's sample: index sy * 320 + sx as it stands, so a column beyond the left or right
// edge continues in the neighbouring row. Only an index outside the picture falls back to the
// picture's pixel nearest to (sx, sy). The vertical shift is held to 2^20 rows: beyond that the
// index lies outside the picture either way (a horizontal shift of an int32 slope is at most
// 2^28), and every sum stays within 32 bits.
constexpr std::int32_t rowShiftLimit = 1 << 20;

#if defined(__SSE2__)

// Four 32-bit lanes: a < b ? a : b and the other way, which SSE2 lacks.
__m128i min32(__m128i a, __m128i b) {
    const __m128i aLarger = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(aLarger, b), _mm_andnot_si128(aLarger, a));
}
__m128i max32(__m128i a, __m128i b) {
    const __m128i aLarger = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(aLarger, a), _mm_andnot_si128(aLarger, b));
}
__m128i times320(__m128i v) {
    return _mm_add_epi32(_mm_slli_epi32(v, 8), _mm_slli_epi32(v, 6));
}

// Sample offsets of four pixels, by the rule above.
__m128i sampleOffsets(__m128i columns, __m128i row, __m128i dx, __m128i dy) {
    const __m128i limit = _mm_set1_epi32(rowShiftLimit);
    const __m128i shiftY = min32(max32(_mm_srai_epi32(dy, 3), _mm_sub_epi32(_mm_setzero_si128(), limit)), limit);
    const __m128i sx = _mm_add_epi32(columns, _mm_srai_epi32(dx, 3));
    const __m128i sy = _mm_add_epi32(row, shiftY);
    const __m128i index = _mm_add_epi32(times320(sy), sx);
    const __m128i inside = _mm_and_si128(_mm_cmpgt_epi32(index, _mm_set1_epi32(-1)),
                                         _mm_cmplt_epi32(index, _mm_set1_epi32(fieldWidth * fieldHeight)));
    if (_mm_movemask_epi8(inside) == 0xFFFF) return index;   // the usual case
    const __m128i zero = _mm_setzero_si128();
    const __m128i nearestX = min32(max32(sx, zero), _mm_set1_epi32(fieldWidth - 1));
    const __m128i nearestY = min32(max32(sy, zero), _mm_set1_epi32(fieldHeight - 1));
    const __m128i nearest = _mm_add_epi32(times320(nearestY), nearestX);
    return _mm_or_si128(_mm_and_si128(inside, index), _mm_andnot_si128(inside, nearest));
}

// One row of the render: the slope displaces the sample and shades it. Eight pixels at a time;
// the shades in 16-bit lanes, saturated to 16 bits first, which changes no result, since a
// shade beyond them clamps to the same 0 or 255.
void renderRow(const std::int32_t* heights, const std::uint8_t* background, std::uint8_t* frame, int y) {
    const std::int32_t* h = heights + y * fieldWidth;
    std::uint8_t* out = frame + y * fieldWidth;
    alignas(16) std::int32_t offsets[fieldWidth];
    alignas(16) std::int16_t shades[fieldWidth];
    alignas(16) std::uint8_t samples[fieldWidth];
    const __m128i flat = _mm_set1_epi32(128);
    const __m128i row = _mm_set1_epi32(y);
    const __m128i nextColumns = _mm_set1_epi32(8);
    __m128i columnsLow = _mm_set_epi32(3, 2, 1, 0);
    __m128i columnsHigh = _mm_set_epi32(7, 6, 5, 4);
    const auto load = [](const std::int32_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    // Columns 0 and 319 are worked out too (from the next row's first height) and never shown.
    for (int x = 0; x < fieldWidth; x += 8) {
        const __m128i dxLow = _mm_sub_epi32(load(h + x), load(h + x + 1));
        const __m128i dxHigh = _mm_sub_epi32(load(h + x + 4), load(h + x + 5));
        const __m128i dyLow = _mm_sub_epi32(load(h + x), load(h + x + fieldWidth));
        const __m128i dyHigh = _mm_sub_epi32(load(h + x + 4), load(h + x + 4 + fieldWidth));
        _mm_store_si128(reinterpret_cast<__m128i*>(offsets + x), sampleOffsets(columnsLow, row, dxLow, dyLow));
        _mm_store_si128(reinterpret_cast<__m128i*>(offsets + x + 4), sampleOffsets(columnsHigh, row, dxHigh, dyHigh));
        const __m128i shade = _mm_packs_epi32(_mm_sub_epi32(flat, dxLow), _mm_sub_epi32(flat, dxHigh));
        _mm_store_si128(reinterpret_cast<__m128i*>(shades + x), shade);
        columnsLow = _mm_add_epi32(columnsLow, nextColumns);
        columnsHigh = _mm_add_epi32(columnsHigh, nextColumns);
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
}

#else

std::int32_t sampleOffset(int x, int y, std::int32_t dx, std::int32_t dy) {
    const std::int32_t sx = x + (dx >> 3);
    const std::int32_t sy = y + std::clamp(dy >> 3, -rowShiftLimit, rowShiftLimit);
    const std::int32_t index = sy * fieldWidth + sx;
    if (index >= 0 && index < fieldWidth * fieldHeight) return index;
    return std::clamp(sy, 0, fieldHeight - 1) * fieldWidth + std::clamp(sx, 0, fieldWidth - 1);
}

// One row of the render: the slope displaces the sample and shades it.
void renderRow(const std::int32_t* heights, const std::uint8_t* background, std::uint8_t* frame, int y) {
    const std::int32_t* h = heights + y * fieldWidth;
    std::uint8_t* out = frame + y * fieldWidth;
    out[0] = 0;
    out[fieldWidth - 1] = 0;
    for (int x = 1; x < fieldWidth - 1; ++x) {
        const std::int32_t dx = h[x] - h[x + 1];
        const std::int32_t dy = h[x] - h[x + fieldWidth];
        const std::int32_t shade = 128 - dx;
        const std::int32_t p = background[sampleOffset(x, y, dx, dy)];
        out[x] = static_cast<std::uint8_t>(std::clamp((p * shade) >> 7, 0, 255));
    }
}

#endif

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
    // The wave goes two rows at a time; the render of row y needs the new heights of row
    // y + 1, so it trails the wave while the rows are still in cache.
    for (int y = 1; y < fieldHeight - 1; y += 2) {
        waveRows(now, then, y, damping);
        if (y > 1) renderRow(then, background->pixels, frame, y - 1);
        renderRow(then, background->pixels, frame, y);
    }
    renderRow(then, background->pixels, frame, fieldHeight - 2);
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
