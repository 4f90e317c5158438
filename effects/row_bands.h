// SPDX-License-Identifier: MIT
// The screen effects' rows split among the drawing threads. An effect whose rows are each a
// function of its inputs alone draws the same bytes band by band; one whose source is its own
// destination reads rows that another band may be writing, so it keeps to the caller's order.
#pragma once

#include <cstdint>

#include "gfxlib/byte_ranges.h"
#include "gfxlib/drawing_threads.h"

namespace tolvin {

// Bands for an effect's rows: one a thread, as every row costs about the same, so that each
// thread draws the same rows frame after frame; one, on the caller, when the rows read what they
// write (overlapping).
inline std::int32_t effectBands(std::int32_t rows, bool overlapping) {
    return overlapping ? 1 : evenBandsFor(rows);
}

// drawRows(first, last) over the rows first..last: at once on the caller when there is no
// other thread to share them with or when the rows read what they write (overlapping), else
// band by band on the drawing threads.
template <class DrawRows>
void drawEffectRows(std::int32_t first, std::int32_t last, bool overlapping, const DrawRows& drawRows) {
    drawRowsInBands(first, last, effectBands(last - first + 1, overlapping), drawRows);
}

}  // namespace tolvin
