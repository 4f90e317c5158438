// SPDX-License-Identifier: MIT
#include "engine3d/coverage_mask.h"

#include <cstddef>
#include <cstring>

#include "gfxlib/video.h"

namespace tolvin {

bool coverageMaskStart(CoverageMask* mask, const ClipArea& area) {
    // The bound on bottom keeps both the mask's rows and rowOffset[y + 1] inside their tables. A
    // difference of 2047 is the widest accepted, being 2048 columns.
    if (!backBuffer || area.left < 0 || area.top < 0 || area.left > area.right || area.top > area.bottom ||
        area.bottom >= maxScreenLines || area.right - area.left >= CoverageMask::maxColumns) {
        return false;
    }
    const std::int64_t width = std::int64_t{area.right} - area.left + 1;
    // Each row must start at least width bytes after the one above; the last row has no successor
    // to compare.
    for (std::int32_t y = area.top; y < area.bottom; ++y) {
        if (std::int64_t{rowOffset[y + 1]} - rowOffset[y] < width) return false;
    }
    mask->left = area.left;
    mask->top = area.top;
    // Rounded up to whole words: 320 columns take 5, 321 take 6. Rows are packed at this stride,
    // so only the part of bits in use is cleared.
    mask->wordsPerRow = static_cast<std::int32_t>((width + 63) / 64);
    std::memset(mask->bits, 0,
                sizeof(std::uint64_t) * static_cast<std::size_t>(mask->wordsPerRow) *
                    static_cast<std::size_t>(area.bottom - area.top + 1));
    return true;
}

// Only looks; claimUncoveredRuns does the marking. Row y and column first must not lie before the
// mask's top and left, or the index goes negative.
UncoveredColumns findUncovered(CoverageMask* mask, std::int32_t y, std::int32_t first, std::int32_t last) {
    std::uint64_t* row = mask->bits + static_cast<std::ptrdiff_t>(y - mask->top) * mask->wordsPerRow;
    return {row, nextColumn(row, first - mask->left, last - mask->left, ~std::uint64_t{0}) + mask->left};
}

bool boxCovered(CoverageMask* mask, const ClipArea& area, std::int32_t left, std::int32_t top, std::int32_t right,
                std::int32_t bottom) {
    // Clipping to area, which may be one band of the mask's rows, keeps the word indices below
    // within the mask.
    left = std::max(left, area.left);
    right = std::min(right, area.right);
    top = std::max(top, area.top);
    bottom = std::min(bottom, area.bottom);
    // Nothing of the box is in the area, so there is nothing to draw and it counts as covered.
    if (left > right || top > bottom) return true;
    // Word by word: most boxes lie within one word of each row, one test a row.
    const std::int32_t c0 = left - mask->left, c1 = right - mask->left;
    const std::int32_t w0 = c0 >> 6, w1 = c1 >> 6;
    // For columns 60..130, w0 is 0 and w1 is 2: firstWord has bits 60..63, lastWord bits 0..2, and
    // word 1 between them must be full.
    const std::uint64_t firstWord = ~std::uint64_t{0} << (c0 & 63);
    const std::uint64_t lastWord = ~std::uint64_t{0} >> (63 - (c1 & 63));
    const std::uint64_t* row = mask->bits + static_cast<std::ptrdiff_t>(top - mask->top) * mask->wordsPerRow;
    for (std::int32_t y = top; y <= bottom; ++y, row += mask->wordsPerRow) {
        if (w0 == w1) {
            // Both ends share a word, so only the bits common to both masks count: columns 10..20
            // need bits 10..20.
            const std::uint64_t needed = firstWord & lastWord;
            if ((row[w0] & needed) != needed) return false;
            continue;
        }
        if ((row[w0] & firstWord) != firstWord || (row[w1] & lastWord) != lastWord) return false;
        for (std::int32_t w = w0 + 1; w < w1; ++w) {
            if (row[w] != ~std::uint64_t{0}) return false;
        }
    }
    return true;
}

}  // namespace tolvin
