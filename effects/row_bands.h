// The screen effects' rows split among the drawing threads. An effect whose rows are each a
// function of its inputs alone draws the same bytes band by band; one whose source is its own
// destination reads rows that another band may be writing, so it keeps to the caller's order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfxlib/drawing_threads.h"

// True when the bytes at a and at b share any address.
inline bool bytesOverlap(const void* a, std::size_t aBytes, const void* b, std::size_t bBytes) {
    const auto aStart = reinterpret_cast<std::uintptr_t>(a);
    const auto bStart = reinterpret_cast<std::uintptr_t>(b);
    return aStart < bStart + bBytes && bStart < aStart + aBytes;
}

// drawRows(first, last) over the rows first..last: at once on the caller when there is no
// other thread to share them with or when the rows read what they write (overlapping), else
// band by band on the drawing threads.
template <class DrawRows>
void drawEffectRows(std::int32_t first, std::int32_t last, bool overlapping, const DrawRows& drawRows) {
    drawRowsInBands(first, last, overlapping ? 1 : bandsFor(last - first + 1), drawRows);
}
