#include "effects/picture_effects.h"

#include <algorithm>
#include <cstring>

#include "effects/tables.h"
#include "gfxlib/video.h"

namespace {

constexpr int frameWidth = 320;
constexpr int frameHeight = 200;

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

}  // namespace

void wobbleDraw(const std::uint8_t* source, std::int32_t phaseX, std::int32_t phaseY) {
    // The horizontal shift depends only on the column: collect the columns whose source lies
    // inside once, then every row copies through that list.
    std::uint16_t columns[frameWidth];
    std::uint16_t sourceColumns[frameWidth];
    int count = 0;
    for (int x = 0; x < frameWidth; ++x) {
        const int sx = x + WobbleTable[(static_cast<std::uint32_t>(phaseX) + x) & 255];
        if (insideFromOne(sx, frameWidth - 1)) {
            columns[count] = static_cast<std::uint16_t>(x);
            sourceColumns[count] = static_cast<std::uint16_t>(sx);
            ++count;
        }
    }
    for (int y = 0; y < frameHeight; ++y) {
        const int sy = y + WobbleTable[(static_cast<std::uint32_t>(phaseY) + y) & 255];
        if (!insideFromOne(sy, frameHeight - 1)) continue;
        const std::uint8_t* sourceRow = source + sy * frameWidth;
        std::uint8_t* out = backBuffer + y * frameWidth;
        for (int k = 0; k < count; ++k) out[columns[k]] = sourceRow[sourceColumns[k]];
    }
}

void rotozoomDraw(const Picture* source, std::uint8_t* destination, std::int32_t scale, Angle8 angle) {
    const std::uint8_t* pixels = source->pixels;
    const std::uint32_t s = static_cast<std::uint32_t>(scale) * static_cast<std::uint32_t>(SineTable[angle]);
    const std::uint32_t c = static_cast<std::uint32_t>(scale) * static_cast<std::uint32_t>(CosineTable[angle]);
    // u = 160·65536 + c·X − s·Y and v = 100·65536 + s·X + c·Y, at X = −160, Y = −100.
    std::uint32_t rowU = (160u << 16) - 160u * c + 100u * s;
    std::uint32_t rowV = (100u << 16) - 160u * s - 100u * c;
    std::uint8_t* out = destination;
    for (int y = 0; y < frameHeight; ++y) {
        std::uint32_t u = rowU;
        std::uint32_t v = rowV;
        for (int x = 0; x < frameWidth; ++x) {
            const std::int32_t tu = toSigned(u) >> 16;
            const std::int32_t tv = toSigned(v) >> 16;
            *out++ = insideFromOne(tu, frameWidth - 1) && insideFromOne(tv, frameHeight - 1)
                         ? pixels[tv * frameWidth + tu]
                         : 0;
            u += c;
            v += s;
        }
        rowU -= s;
        rowV += c;
    }
}

void tunnelDraw(const Picture* texture, std::uint8_t* destination, std::uint16_t offset) {
    const std::uint8_t* pixels = texture->pixels;
    const std::int32_t* table = CurrentTunnelTable;
    // A 16-bit sum: a carry out of the depth byte moves to the next angle row, one out of the
    // angle byte is dropped.
    for (int n = 0; n < frameWidth * frameHeight; ++n) {
        destination[n] = pixels[static_cast<std::uint16_t>(offset + static_cast<std::uint32_t>(table[n]))];
    }
}

void bumpDraw(const Picture* height, const Picture* lightMap, std::int32_t lightX, std::int32_t lightY) {
    // Beyond about 700 pixels off screen every normal clamps to the same edge, so narrowing the
    // light's position changes no pixel and keeps the sums far from overflow.
    lightX = std::clamp(lightX, -1024, 1024);
    lightY = std::clamp(lightY, -1024, 1024);
    const std::uint8_t* map = lightMap->pixels;
    for (int y = 1; y < frameHeight - 1; ++y) {
        const std::uint8_t* row = height->pixels + y * frameWidth;
        const std::uint8_t* above = row - frameWidth;
        const std::uint8_t* below = row + frameWidth;
        std::uint8_t* out = backBuffer + y * frameWidth;
        const int rowNy = lightY + 128 - y;
        const int rowNx = lightX + 128;
        for (int x = 1; x < frameWidth - 1; ++x) {
            const int nx = std::clamp(row[x + 1] - row[x - 1] + rowNx - x, 0, 255);
            const int ny = std::clamp(below[x] - above[x] + rowNy, 0, 255);
            out[x] = map[(ny << 8) | nx];
        }
    }
}

void zoomMaskDraw(const Picture* mask, std::int32_t scale) {
    const std::uint32_t step = static_cast<std::uint32_t>(scale) * 256u;
    // The horizontal walk is the same for every row: cut it once into runs of screen columns
    // that show the same mask column, then each row fills the runs whose texel is set.
    std::uint16_t runStart[frameWidth];
    std::uint16_t runLength[frameWidth];
    std::uint8_t runTexel[frameWidth];
    int runs = 0;
    std::uint32_t u = (64u << 16) - 160u * step;
    int previous = -1;
    for (int x = 0; x < frameWidth; ++x, u += step) {
        const std::int32_t tu = toSigned(u) >> 16;
        if (!insideFromOne(tu, 127)) {
            previous = -1;
            continue;
        }
        if (tu == previous) {
            ++runLength[runs - 1];
            continue;
        }
        runStart[runs] = static_cast<std::uint16_t>(x);
        runLength[runs] = 1;
        runTexel[runs] = static_cast<std::uint8_t>(tu);
        ++runs;
        previous = tu;
    }
    std::uint32_t v = (64u << 16) - 100u * step;
    for (int y = 0; y < frameHeight; ++y, v += step) {
        const std::int32_t tv = toSigned(v) >> 16;
        if (!insideFromOne(tv, 127)) continue;
        const std::uint8_t* maskRow = mask->pixels + tv * 128;
        std::uint8_t* out = backBuffer + y * frameWidth;
        for (int k = 0; k < runs; ++k) {
            if (maskRow[runTexel[k]] != 0) std::memset(out + runStart[k], 255, runLength[k]);
        }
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
    for (std::int64_t i = firstI; i <= lastI; ++i) {
        const std::uint8_t* from = sheet->pixels + (y1 + i) * sheetWidth + x1;
        std::uint8_t* to = texture + (dy + i) * textureSide + dx;
        for (std::int64_t j = firstJ; j <= lastJ; ++j) {
            if (from[j] != 0) to[j] = colour;
        }
    }
}
