// SPDX-License-Identifier: MIT
#include "gfxlib/palette.h"

#include <atomic>
#include <cstring>

namespace tolvin {

// Holds the 768-byte colour table the display reads and a counter that tells a host when to scan
// it out again. setColor, setPalette and blackPalette write the table first and then add one to
// the counter, even if no colour differs; setColorRgb goes through setColor. A direct write to
// dacTable does not move dacGeneration. makeGradient touches neither: its ramp shows only after
// setPalette loads it.
std::uint8_t dacTable[768];
static std::atomic<std::uint32_t> dacChanges{0};

std::uint32_t dacGeneration() {
    return dacChanges.load(std::memory_order_relaxed);
}

void setColor(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    std::uint8_t* entry = dacTable + index * 3;
    entry[0] = red & 63;
    entry[1] = green & 63;
    entry[2] = blue & 63;
    dacChanges.fetch_add(1, std::memory_order_relaxed);
}

void setColorRgb(std::uint8_t index, std::uint32_t rgb) {
    setColor(index, rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

void setPalette(const Palette* palette) {
    for (int i = 0; i < 768; ++i) dacTable[i] = palette->rgb[i] & 63;
    dacChanges.fetch_add(1, std::memory_order_relaxed);
}

void blackPalette() {
    std::memset(dacTable, 0, sizeof dacTable);
    dacChanges.fetch_add(1, std::memory_order_relaxed);
}

void makeGradient(std::uint8_t first, std::uint8_t last, std::uint32_t from, std::uint32_t to,
                  Palette* palette) {
    const int n = static_cast<int>(last) - static_cast<int>(first);
    int accumulator[3];
    int step[3];
    for (int c = 0; c < 3; ++c) {
        const int start = static_cast<int>((from >> (8 * c)) & 0xFF);
        const int end = static_cast<int>((to >> (8 * c)) & 0xFF);
        accumulator[c] = start * 65536;
        // From 0 to 63 over entries 10..14, n is 4 and the step 1032192 (15.75), so the entries
        // get 0, 15, 31, 47, 63.
        step[c] = n != 0 ? (end - start) * 65536 / n : 0;
    }
    // With first = last the loop writes that one entry, in the from colour.
    for (int i = first; i <= last; ++i) {
        for (int c = 0; c < 3; ++c) {
            palette->rgb[i * 3 + c] = static_cast<std::uint8_t>(accumulator[c] >> 16);
            accumulator[c] += step[c];
        }
    }
}

}  // namespace tolvin
