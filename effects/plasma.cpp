// SPDX-License-Identifier: MIT
#include "effects/plasma.h"

#include "effects/tables.h"

namespace tolvin {

namespace {

// SineTable holds 256 sin in 8.8: four of them add up to -1024..1024, a quarter of which is a
// swing of 512 palette steps, two turns of the palette's cycle.
inline std::int32_t wave(std::uint32_t angle) { return SineTable[angle & 255]; }

}  // namespace

void plasmaDraw(std::uint8_t* destination, std::int32_t width, std::int32_t height, std::int32_t pitch,
                std::int32_t time) {
    if (!destination || width <= 0 || height <= 0 || pitch < width) return;
    const auto t = static_cast<std::uint32_t>(time);
    for (std::int32_t y = 0; y < height; ++y) {
        const auto v = static_cast<std::uint32_t>(y);
        const std::int32_t rowWave = wave(v * 3 + t * 2);
        std::uint8_t* row = destination + static_cast<std::int64_t>(y) * pitch;
        for (std::int32_t x = 0; x < width; ++x) {
            const auto u = static_cast<std::uint32_t>(x);
            const std::int32_t sum = wave(u * 2 + t * 3) + rowWave + wave(u + v + t * 5) + wave(u * 2 - v * 2 + 64 - t);
            row[x] = static_cast<std::uint8_t>((sum >> 2) + 128);
        }
    }
}

}  // namespace tolvin
