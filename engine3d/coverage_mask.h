// SPDX-License-Identifier: MIT
// Nearest-first filling: which pixels of a clip area a nearer triangle already holds, one bit
// per column, so that a draw list filled from its last entry to its first, each pixel written
// only by the first triangle to reach it, gives the picture that filling it in order gives.
// A frame's mask is handed to the fillers with each triangle; bands of rows drawn side by side
// share it, since each row's bits are its own.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine3d/clip_area.h"
#include "gfxlib/screen.h"

namespace tolvin {

struct CoverageMask {
    static constexpr std::int32_t maxColumns = 2048;
    std::int32_t left = 0, top = 0, wordsPerRow = 0;   // rows from the area's top, columns from its left
    std::uint64_t bits[maxScreenLines * (maxColumns / 64)];
};

// Clears mask for area: no pixel held. False, and mask unchanged, when the area is empty or
// too wide, or when rows of the back buffer share bytes (their pixels could not be told apart).
bool coverageMaskStart(CoverageMask* mask, const ClipArea& area);

// The first column from c on whose bit, exclusive-ored with flip (all ones looks for a clear
// bit, zero for a set one), is set; any column past last when there is none up to last.
// Columns here count from the mask's left.
inline std::int32_t nextColumn(const std::uint64_t* row, std::int32_t c, std::int32_t last, std::uint64_t flip) {
    std::int32_t w = c >> 6;
    std::uint64_t word = (row[w] ^ flip) & (~std::uint64_t{0} << (c & 63));
    while (word == 0) {
        if (++w > last >> 6) return last + 1;
        word = row[w] ^ flip;
    }
    return (w << 6) + __builtin_ctzll(word);
}

// The columns first..last of row y (screen columns) that no nearer triangle holds: the row's
// bits and its first such column, or a column past last when it has none.
struct UncoveredColumns {
    std::uint64_t* row;
    std::int32_t from;
};
UncoveredColumns findUncovered(CoverageMask* mask, std::int32_t y, std::int32_t first, std::int32_t last);

// Whether nearer triangles hold every pixel of the box left..right, top..bottom within area:
// a triangle inside that box would write nothing.
bool boxCovered(CoverageMask* mask, const ClipArea& area, std::int32_t left, std::int32_t top, std::int32_t right,
                std::int32_t bottom);

// Calls write(from, to) for each run of uncovered columns from the first one found up to last,
// then marks the columns first..last as held.
template <class Write>
void claimUncoveredRuns(const CoverageMask& mask, const UncoveredColumns& uncovered, std::int32_t first,
                        std::int32_t last, const Write& write) {
    std::uint64_t* row = uncovered.row;
    const std::int32_t c0 = first - mask.left, c1 = last - mask.left;
    for (std::int32_t c = uncovered.from - mask.left; c <= c1;) {
        const std::int32_t end = std::min(nextColumn(row, c, c1, 0), c1 + 1);
        write(c + mask.left, end - 1 + mask.left);
        if (end > c1) break;
        c = nextColumn(row, end, c1, ~std::uint64_t{0});
    }
    for (std::int32_t w = c0 >> 6; w <= c1 >> 6; ++w) {
        std::uint64_t range = ~std::uint64_t{0};
        if (w == c0 >> 6) range &= ~std::uint64_t{0} << (c0 & 63);
        if (w == c1 >> 6) range &= ~std::uint64_t{0} >> (63 - (c1 & 63));
        row[w] |= range;
    }
}

// Calls write(from, to) for each run of set bits in bits, as columns from column on.
template <class Write>
void forEachRunOfBits(std::uint64_t bits, std::int32_t column, const Write& write) {
    while (bits != 0) {
        const int from = __builtin_ctzll(bits);
        const std::uint64_t clearAbove = ~bits & (~std::uint64_t{0} << from);
        const int end = clearAbove == 0 ? 64 : __builtin_ctzll(clearAbove);
        write(column + from, column + end - 1);
        if (end == 64) return;
        bits &= ~std::uint64_t{0} << end;
    }
}

}  // namespace tolvin
