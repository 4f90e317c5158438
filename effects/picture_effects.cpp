// SPDX-License-Identifier: MIT
#include "effects/picture_effects.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "effects/avx2.h"
#include "effects/gather.h"
#include "effects/row_bands.h"
#include "effects/tables.h"
#include "effects/vector_unit.h"
#include "gfxlib/video.h"

namespace tolvin {

namespace {

constexpr int frameWidth = 320;
constexpr int frameHeight = 200;
constexpr std::size_t frameBytes = frameWidth * frameHeight;

// The 16.16 walks are done in unsigned arithmetic: for the arguments the timeline passes this
// gives the same integers as signed sums, and for wild arguments it wraps instead of being
// undefined.
inline std::int32_t toSigned(std::uint32_t value) {
    return static_cast<std::int32_t>(value);
}

// True for 1 <= value <= last.
inline bool insideFromOne(std::int32_t value, std::int32_t last) {
    return static_cast<std::uint32_t>(value - 1) < static_cast<std::uint32_t>(last);
}

// Each effect's rows first..last are drawn by a function of its own that takes what it needs
// by value: the byte stores could otherwise alias the values a band's lambda refers to, and
// every one would be read again from memory at every pixel.

// The columns the wobble shows, each with the column of the source it shows.
struct WobbleColumns {
    std::uint16_t columns[frameWidth];
    std::uint16_t sourceColumns[frameWidth];
    int count = 0;
};

void wobbleRows(const std::uint8_t* source, std::uint8_t* frame, const WobbleColumns& shown,
                std::int32_t phaseY, int first, int last) {
    const std::uint16_t* columns = shown.columns;
    const std::uint16_t* sourceColumns = shown.sourceColumns;
    const int count = shown.count;
    for (int y = first; y <= last; ++y) {
        const int sy = y + WobbleTable[(static_cast<std::uint32_t>(phaseY) + y) & 255];
        if (!insideFromOne(sy, frameHeight - 1)) continue;
        const std::uint8_t* sourceRow = source + sy * frameWidth;
        std::uint8_t* out = frame + y * frameWidth;
        for (int k = 0; k < count; ++k) out[columns[k]] = sourceRow[sourceColumns[k]];
    }
}

}  // namespace

void wobbleDraw(const std::uint8_t* source, std::int32_t phaseX, std::int32_t phaseY) {
    // The horizontal shift depends only on the column: collect the columns whose source lies
    // inside once, then every row copies through that list.
    WobbleColumns shown;
    for (int x = 0; x < frameWidth; ++x) {
        const int sx = x + WobbleTable[(static_cast<std::uint32_t>(phaseX) + x) & 255];
        if (insideFromOne(sx, frameWidth - 1)) {
            shown.columns[shown.count] = static_cast<std::uint16_t>(x);
            shown.sourceColumns[shown.count] = static_cast<std::uint16_t>(sx);
            ++shown.count;
        }
    }
    std::uint8_t* frame = backBuffer;
    const bool overlapping = bytesOverlap(source, frameBytes, frame, frameBytes);
    drawEffectRows(0, frameHeight - 1, overlapping,
                    [&](int first, int last) { wobbleRows(source, frame, shown, phaseY, first, last); });
}

namespace {

// Floor and ceiling of n / d for either sign of d (d non-zero).
std::int64_t floorDiv(std::int64_t n, std::int64_t d) {
    std::int64_t q = n / d;
    if (n % d != 0 && ((n < 0) != (d < 0))) --q;
    return q;
}

std::int64_t ceilDiv(std::int64_t n, std::int64_t d) {
    return -floorDiv(-n, d);
}

// Narrows [*first, *last] to the columns x where lo <= a + b·x <= hi; false if none is left.
bool narrowColumns(std::int64_t a, std::int64_t b, std::int64_t lo, std::int64_t hi, int* first, int* last) {
    std::int64_t from = *first, to = *last;
    if (b == 0) {
        if (a < lo || a > hi) return false;
    } else if (b > 0) {
        from = std::max(from, ceilDiv(lo - a, b));
        to = std::min(to, floorDiv(hi - a, b));
    } else {
        from = std::max(from, ceilDiv(hi - a, b));
        to = std::min(to, floorDiv(lo - a, b));
    }
    if (from > to) return false;
    *first = static_cast<int>(from);
    *last = static_cast<int>(to);
    return true;
}

bool fitsInt32(std::int64_t value) {
    return value >= INT32_MIN && value <= INT32_MAX;
}

// One row of the rotating zoom, checking every sample: for walks whose sums leave 32 bits.
void rotozoomRowChecked(const std::uint8_t* pixels, std::uint8_t* out, std::uint32_t u, std::uint32_t v,
                        std::uint32_t c, std::uint32_t s) {
    for (int x = 0; x < frameWidth; ++x, u += c, v += s) {
        const std::int32_t tu = toSigned(u) >> 16;
        const std::int32_t tv = toSigned(v) >> 16;
        out[x] = insideFromOne(tu, frameWidth - 1) && insideFromOne(tv, frameHeight - 1)
                     ? pixels[tv * frameWidth + tu]
                     : 0;
    }
}

// Rows first..last of the rotating zoom: a step along a row moves the sample by exactC across
// and exactS down, in 16.16. Compiled for each vector unit from this one text.
[[gnu::always_inline]] inline void rotozoomRowsBody(const std::uint8_t* pixels, std::uint8_t* destination,
                                                    std::int64_t exactS, std::int64_t exactC, int firstRow,
                                                    int lastRow) {
    const std::uint32_t s = static_cast<std::uint32_t>(exactS);
    const std::uint32_t c = static_cast<std::uint32_t>(exactC);
    // The samples that land inside the source (16.16 coordinates 1·65536 .. 320·65536 − 1
    // across, 1·65536 .. 200·65536 − 1 down) form one run of columns per row, because u and v
    // are linear in x: find the run, fill the rest with 0 and walk the run unchecked.
    constexpr std::int64_t lowest = 1 << 16;
    constexpr std::int64_t highestU = (std::int64_t{frameWidth} << 16) - 1;
    constexpr std::int64_t highestV = (std::int64_t{frameHeight} << 16) - 1;
    std::int32_t offsets[frameWidth];
    for (int y = firstRow; y <= lastRow; ++y) {
        std::uint8_t* out = destination + y * frameWidth;
        // u and v at x = 0: u = 160·65536 + c·X − s·Y, v = 100·65536 + s·X + c·Y.
        const std::int64_t Y = y - 100;
        const std::int64_t rowU = (std::int64_t{160} << 16) - 160 * exactC - exactS * Y;
        const std::int64_t rowV = (std::int64_t{100} << 16) - 160 * exactS + exactC * Y;
        const std::uint32_t u0 = static_cast<std::uint32_t>(rowU);
        const std::uint32_t v0 = static_cast<std::uint32_t>(rowV);
        if (!fitsInt32(rowU) || !fitsInt32(rowU + 319 * exactC) || !fitsInt32(rowV) ||
            !fitsInt32(rowV + 319 * exactS)) {
            rotozoomRowChecked(pixels, out, u0, v0, c, s);
            continue;
        }
        int first = 0, last = frameWidth - 1;
        if (!narrowColumns(rowU, exactC, lowest, highestU, &first, &last) ||
            !narrowColumns(rowV, exactS, lowest, highestV, &first, &last)) {
            std::memset(out, 0, frameWidth);
            continue;
        }
        std::memset(out, 0, first);
        std::memset(out + last + 1, 0, frameWidth - 1 - last);
        // Offsets of the whole row first, in a loop of fixed length that the compiler widens;
        // then the look-ups of the run.
        std::uint32_t u = u0;
        std::uint32_t v = v0;
        for (int x = 0; x < frameWidth; ++x, u += c, v += s) {
            offsets[x] = (toSigned(v) >> 16) * frameWidth + (toSigned(u) >> 16);
        }
        gatherBytes(pixels, offsets + first, out + first, last - first + 1);
    }
}

// Rows first..last of the tunnel.
void tunnelRows(const std::uint8_t* pixels, const std::int32_t* table, std::uint8_t* destination,
                std::uint16_t offset, int first, int last) {
    // A 16-bit sum: a carry out of the depth byte moves to the next angle row, one out of the
    // angle byte is dropped.
#pragma GCC unroll 8
    for (int n = first * frameWidth; n < (last + 1) * frameWidth; ++n) {
        destination[n] = pixels[static_cast<std::uint16_t>(offset + static_cast<std::uint32_t>(table[n]))];
    }
}

// Rows first..last of the bump map, lit from (lightColumn, lightRow) off the light map's centre.
// Compiled for each vector unit from this one text.
[[gnu::always_inline]] inline void bumpRowsBody(const std::uint8_t* height, const std::uint8_t* map,
                                                std::uint8_t* frame, int lightColumn, int lightRow, int first,
                                                int last) {
    std::uint16_t offsets[frameWidth];
    for (int y = first; y <= last; ++y) {
        const std::uint8_t* row = height + y * frameWidth;
        const std::uint8_t* above = row - frameWidth;
        const std::uint8_t* below = row + frameWidth;
        const std::int16_t rowNy = static_cast<std::int16_t>(lightRow - y);
        // Light-map offsets of the whole row in 16-bit lanes (columns 0 and 319 are worked out
        // too, from the neighbouring rows' bytes, and never used); then the look-ups.
        for (int x = 0; x < frameWidth; ++x) {
            const std::int16_t nx = static_cast<std::int16_t>(row[x + 1] - row[x - 1] + lightColumn - x);
            const std::int16_t ny = static_cast<std::int16_t>(below[x] - above[x] + rowNy);
            const std::int16_t clampedX = std::clamp<std::int16_t>(nx, 0, 255);
            const std::int16_t clampedY = std::clamp<std::int16_t>(ny, 0, 255);
            offsets[x] = static_cast<std::uint16_t>(clampedY << 8 | clampedX);
        }
        gatherBytes(map, offsets + 1, frame + y * frameWidth + 1, frameWidth - 2);
    }
}

using RotozoomRows = void (*)(const std::uint8_t* pixels, std::uint8_t* destination, std::int64_t exactS,
                              std::int64_t exactC, int firstRow, int lastRow);
using BumpRows = void (*)(const std::uint8_t* height, const std::uint8_t* map, std::uint8_t* frame,
                          int lightColumn, int lightRow, int first, int last);

void rotozoomRowsPlain(const std::uint8_t* pixels, std::uint8_t* destination, std::int64_t exactS,
                       std::int64_t exactC, int firstRow, int lastRow) {
    rotozoomRowsBody(pixels, destination, exactS, exactC, firstRow, lastRow);
}

void bumpRowsPlain(const std::uint8_t* height, const std::uint8_t* map, std::uint8_t* frame, int lightColumn,
                   int lightRow, int first, int last) {
    bumpRowsBody(height, map, frame, lightColumn, lightRow, first, last);
}

#if EFFECTS_AVX2
AVX2_CODE void rotozoomRowsAvx2(const std::uint8_t* pixels, std::uint8_t* destination, std::int64_t exactS,
                                std::int64_t exactC, int firstRow, int lastRow) {
    rotozoomRowsBody(pixels, destination, exactS, exactC, firstRow, lastRow);
}

AVX2_CODE void bumpRowsAvx2(const std::uint8_t* height, const std::uint8_t* map, std::uint8_t* frame,
                            int lightColumn, int lightRow, int first, int last) {
    bumpRowsBody(height, map, frame, lightColumn, lightRow, first, last);
}

AVX512_CODE void rotozoomRowsAvx512(const std::uint8_t* pixels, std::uint8_t* destination,
                                    std::int64_t exactS, std::int64_t exactC, int firstRow, int lastRow) {
    rotozoomRowsBody(pixels, destination, exactS, exactC, firstRow, lastRow);
}

AVX512_CODE void bumpRowsAvx512(const std::uint8_t* height, const std::uint8_t* map, std::uint8_t* frame,
                                int lightColumn, int lightRow, int first, int last) {
    bumpRowsBody(height, map, frame, lightColumn, lightRow, first, last);
}
#endif

RotozoomRows rotozoomRowsFor(VectorUnit unit) {
#if EFFECTS_AVX2
    if (unit == VectorUnit::avx512) return rotozoomRowsAvx512;
    if (unit == VectorUnit::avx2) return rotozoomRowsAvx2;
#endif
    (void)unit;
    return rotozoomRowsPlain;
}

BumpRows bumpRowsFor(VectorUnit unit) {
#if EFFECTS_AVX2
    if (unit == VectorUnit::avx512) return bumpRowsAvx512;
    if (unit == VectorUnit::avx2) return bumpRowsAvx2;
#endif
    (void)unit;
    return bumpRowsPlain;
}

// One row of a stamp: the texels under the sheet's inked pixels take the colour. The ink of a
// line of text is too irregular for a branch per pixel to be guessed right, so sixteen pixels
// at a time are blended without one; that reads a texel before its pixel is written, so it is
// done only when the sheet and the texture are apart (apart).
void stampRow(const std::uint8_t* from, std::uint8_t* to, std::int64_t count, std::uint8_t colour, bool apart) {
    std::int64_t j = 0;
#if defined(__SSE2__)
    if (apart) {
        const __m128i ink = _mm_set1_epi8(static_cast<char>(colour));
        const __m128i zero = _mm_setzero_si128();
        for (; j + 16 <= count; j += 16) {
            const __m128i blank = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + j)), zero);
            const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + j));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + j),
                             _mm_or_si128(_mm_and_si128(blank, old), _mm_andnot_si128(blank, ink)));
        }
    }
#else
    (void)apart;
#endif
    for (; j < count; ++j) {
        if (from[j] != 0) to[j] = colour;
    }
}

}  // namespace

void rotozoomDraw(const Picture* source, std::uint8_t* destination, std::int32_t scale, Angle8 angle) {
    const std::uint8_t* pixels = source->pixels;
    const std::int64_t exactS = std::int64_t{scale} * SineTable[angle];
    const std::int64_t exactC = std::int64_t{scale} * CosineTable[angle];
    const bool overlapping = bytesOverlap(pixels, frameBytes, destination, frameBytes);
    const RotozoomRows rows = rotozoomRowsFor(vectorUnit());
    drawEffectRows(0, frameHeight - 1, overlapping,
                   [&](int first, int last) { rows(pixels, destination, exactS, exactC, first, last); });
}

void tunnelDraw(const Picture* texture, std::uint8_t* destination, std::uint16_t offset) {
    const std::int32_t* table = CurrentTunnelTable;
    // Without a table, a texture or a frame there is nothing to draw from or into.
    if (!table || !texture || !texture->pixels || !destination) return;
    const std::uint8_t* pixels = texture->pixels;
    const bool overlapping = bytesOverlap(pixels, 65536, destination, frameBytes);
    drawEffectRows(0, frameHeight - 1, overlapping,
                    [&](int first, int last) { tunnelRows(pixels, table, destination, offset, first, last); });
}

void bumpDraw(const Picture* height, const Picture* lightMap, std::int32_t lightX, std::int32_t lightY) {
    // Beyond about 700 pixels off screen every normal clamps to the same edge, so narrowing the
    // light's position changes no pixel, and every sum below fits in 16 bits.
    const int lightColumn = std::clamp(lightX, -1024, 1024) + 128;
    const int lightRow = std::clamp(lightY, -1024, 1024) + 128;
    const std::uint8_t* map = lightMap->pixels;
    std::uint8_t* frame = backBuffer;
    const bool overlapping = bytesOverlap(height->pixels, frameBytes, frame, frameBytes) ||
                             bytesOverlap(map, 65536, frame, frameBytes);
    const BumpRows rows = bumpRowsFor(vectorUnit());
    drawEffectRows(1, frameHeight - 2, overlapping, [&](int first, int last) {
        rows(height->pixels, map, frame, lightColumn, lightRow, first, last);
    });
}

void zoomMaskDraw(const Picture* mask, std::int32_t scale) {
    const std::uint32_t step = static_cast<std::uint32_t>(scale) * 256u;
    // The horizontal walk is the same for every row: note each column's mask texel once.
    // Texel column 0 is never shown, so 0 marks a column outside the mask.
    std::uint8_t columnTexel[frameWidth];
    std::uint32_t u = (64u << 16) - 160u * step;
    for (int x = 0; x < frameWidth; ++x, u += step) {
        const std::int32_t tu = toSigned(u) >> 16;
        columnTexel[x] = insideFromOne(tu, 127) ? static_cast<std::uint8_t>(tu) : 0;
    }
    // Each texel row becomes a row of 0 or 255 per screen column, made once for all the screen
    // rows that show it; a pixel then keeps its value or becomes 255 by an or.
    std::uint8_t pattern[frameWidth];
    std::int32_t patternRow = -1;
    std::uint32_t v = (64u << 16) - 100u * step;
    for (int y = 0; y < frameHeight; ++y, v += step) {
        const std::int32_t tv = toSigned(v) >> 16;
        if (!insideFromOne(tv, 127)) continue;
        if (tv != patternRow) {
            const std::uint8_t* maskRow = mask->pixels + tv * 128;
            std::uint8_t shown[128];
            shown[0] = 0;
            for (int t = 1; t < 128; ++t) shown[t] = maskRow[t] != 0 ? 255 : 0;
            gatherBytes(shown, columnTexel, pattern, frameWidth);
            patternRow = tv;
        }
        std::uint8_t* out = backBuffer + y * frameWidth;
        for (int x = 0; x < frameWidth; ++x) out[x] |= pattern[x];
    }
}

void stampRect(const Picture* sheet, std::uint8_t* texture, std::int32_t x1, std::int32_t y1,
               std::int32_t x2, std::int32_t y2, std::int32_t dx, std::int32_t dy, std::uint8_t colour) {
    constexpr std::int64_t sheetWidth = 512;
    constexpr std::int64_t textureSide = 256;
    if (x2 < x1 || y2 < y1 || sheet->pixels == nullptr || sheet->width <= 0 || sheet->height <= 0) return;
    // Clipped to the sheet's whole 512-byte rows and to the 256 x 256 texture, so a rectangle
    // that strays reads and writes nothing outside them; inside, every pixel is as unclipped.
    const std::int64_t sheetRows = static_cast<std::int64_t>(sheet->width) * sheet->height / sheetWidth;
    const std::int64_t firstJ = std::max<std::int64_t>({0, -std::int64_t{x1}, -std::int64_t{dx}});
    const std::int64_t lastJ = std::min<std::int64_t>(
        {std::int64_t{x2} - x1, sheetWidth - 1 - x1, textureSide - 1 - dx});
    const std::int64_t firstI = std::max<std::int64_t>({0, -std::int64_t{y1}, -std::int64_t{dy}});
    const std::int64_t lastI = std::min<std::int64_t>(
        {std::int64_t{y2} - y1, sheetRows - 1 - y1, textureSide - 1 - dy});
    if (firstJ > lastJ) return;
    const bool apart = !bytesOverlap(sheet->pixels, static_cast<std::size_t>(sheetRows * sheetWidth), texture,
                                     static_cast<std::size_t>(textureSide * textureSide));
    for (std::int64_t i = firstI; i <= lastI; ++i) {
        const std::uint8_t* from = sheet->pixels + (y1 + i) * sheetWidth + x1;
        std::uint8_t* to = texture + (dy + i) * textureSide + dx;
        stampRow(from + firstJ, to + firstJ, lastJ - firstJ + 1, colour, apart);
    }
}

}  // namespace tolvin
