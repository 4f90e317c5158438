#include "effects/water.h"

#include <algorithm>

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

// One row of the wave rule: the new height from the eight neighbours of now, minus then,
// damped. Only then is written, so the order of the cells does not matter.
void waveRow(const std::int32_t* now, std::int32_t* then, int y, int damping) {
    const std::int32_t* mid = now + y * fieldWidth;
    const std::int32_t* up = mid - fieldWidth;
    const std::int32_t* down = mid + fieldWidth;
    std::int32_t* out = then + y * fieldWidth;
    for (int x = 1; x < fieldWidth - 1; ++x) {
        const std::int32_t sum = mid[x - 1] + mid[x + 1] + up[x] + down[x] + up[x - 1] + up[x + 1] +
                                 down[x + 1] + down[x - 1];
        const std::int32_t v = (sum >> 2) - out[x];
        out[x] = v - (v >> damping);
    }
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
        // A sample beyond an edge shows the nearest edge pixel of its own row and column.
        const std::int32_t sx = std::clamp(x + (dx >> 3), 0, fieldWidth - 1);
        const std::int32_t sy = std::clamp(y + (dy >> 3), 0, fieldHeight - 1);
        const std::int32_t p = background[sy * fieldWidth + sx];
        out[x] = static_cast<std::uint8_t>(std::clamp((p * shade) >> 7, 0, 255));
    }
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
    // The render of row y needs the new heights of row y + 1, so it trails the wave by a row
    // while both rows are still in cache.
    waveRow(now, then, 1, damping);
    for (int y = 1; y < fieldHeight - 1; ++y) {
        if (y + 1 < fieldHeight - 1) waveRow(now, then, y + 1, damping);
        renderRow(then, background->pixels, frame, y);
    }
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
