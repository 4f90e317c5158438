// SPDX-License-Identifier: MIT
#include "effects/plasma.h"

#include <algorithm>
#include <cstring>

#include "effects/tables.h"

namespace tolvin {

namespace {

// SineTable holds 256 sin in 8.8: four of them add up to -1024..1024, a quarter of which is a
// swing of 512 palette steps, two turns of the palette's cycle.
inline std::int32_t wave(std::uint32_t angle) { return SineTable[angle & 255]; }

// Every wave of a row repeats within 256 columns, so a row is its first 256 pixels over and
// over. Along those the three waves that move with the column are runs of these tables, each
// starting where the row and the time put it; in 16 bits, as the sums fit.
struct RowWaves {
    std::int16_t across[256];      // wave(2k + 3t), the same for every row
    std::int16_t sine[512];        // wave(j), twice over: the diagonal's run starts anywhere in 0..255
    std::int16_t everyOther[384];  // wave(2j + the time's parity): the other diagonal, two steps a column
};

}  // namespace

void plasmaDraw(std::uint8_t* destination, std::int32_t width, std::int32_t height, std::int32_t pitch,
                std::int32_t time) {
    if (!destination || width <= 0 || height <= 0 || pitch < width) return;
    const auto t = static_cast<std::uint32_t>(time);
    RowWaves waves;
    for (std::uint32_t k = 0; k < 256; ++k) waves.across[k] = static_cast<std::int16_t>(wave(k * 2 + t * 3));
    for (std::uint32_t j = 0; j < 512; ++j) waves.sine[j] = static_cast<std::int16_t>(wave(j));
    // The second diagonal's angle 2u - 2v + 64 - t keeps the parity of t along the whole frame.
    const std::uint32_t parity = t & 1;
    for (std::uint32_t j = 0; j < 384; ++j)
        waves.everyOther[j] = static_cast<std::int16_t>(wave(j * 2 + parity));
    std::uint8_t line[256];
    for (std::int32_t y = 0; y < height; ++y) {
        const auto v = static_cast<std::uint32_t>(y);
        const std::int32_t rowWave = wave(v * 3 + t * 2);
        const std::int16_t* diagonal = waves.sine + ((v + t * 5) & 255);
        const std::int16_t* other = waves.everyOther + (((64 - t - v * 2) & 255) >> 1);
        for (int k = 0; k < 256; ++k) {
            const std::int32_t sum = waves.across[k] + rowWave + diagonal[k] + other[k];
            line[k] = static_cast<std::uint8_t>((sum >> 2) + 128);
        }
        std::uint8_t* row = destination + static_cast<std::int64_t>(y) * pitch;
        for (std::int32_t x = 0; x < width; x += 256)
            std::memcpy(row + x, line, static_cast<std::size_t>(std::min(256, width - x)));
    }
}

}  // namespace tolvin
