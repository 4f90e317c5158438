// SPDX-License-Identifier: MIT
// What the engine's own sources share and its users need not see.
#pragma once

#include <cstdint>

#include "engine3d/clip_area.h"
#include "engine3d/coverage_mask.h"
#include "engine3d/objects.h"

namespace tolvin {

// One polygon of the frame on its way into the draw list: its depth made into an unsigned
// integer that orders the same way, far first, and the object's polygon it copies.
struct DepthKey {
    std::uint64_t order;
    const Polygon* source;
};

extern DepthKey* drawKeys;        // polygonCapacity keys each, and as many for the sort
extern DepthKey* drawKeysSpare;

// The rows a draw list entry's triangle spans on screen, so that a band passes over the
// entries that miss it without looking at them; polygonCapacity of them.
struct RowRange {
    std::int32_t top, bottom;
};
extern RowRange* drawRows;

void freeObjectArrays(SceneObject* object);

// Readies slot for an object of v vertices and p polygons, as both loaders leave it: whatever
// it held freed, at the origin, unturned, hidden, its arrays allocated and every polygon solid
// in flat colour 0 without a texture. errNoMemory (and the slot empty) when the arrays cannot be
// had. The caller fills the arrays, then counts the object.
ErrorCode prepareObjectSlot(std::int32_t slot, std::int32_t v, std::int32_t p, SceneObject** object);

// dividend / n truncated toward zero, for n >= 1 and dividends of at most 2^31 - 1 in size;
// the fillers' division, by reciprocal where that is exact.
std::int32_t fixedQuotient(std::int32_t dividend, std::int32_t n);

// The fillers as the renderer calls them: cut to area, and, given a coverage mask (nearest
// first), writing only the pixels it leaves open and marking them held; without one, every pixel.
void fillFlatTriangle(const ClipArea& area, CoverageMask* nearer, std::int32_t x0, std::int32_t y0,
                      std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::uint8_t colour);
void fillGouraudTriangle(const ClipArea& area, CoverageMask* nearer, std::int32_t x0, std::int32_t y0,
                         std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::uint8_t c0,
                         std::uint8_t c1, std::uint8_t c2);
void fillTexturedTriangle(const ClipArea& area, CoverageMask* nearer, std::int32_t x0, std::int32_t y0,
                          std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::uint8_t u0,
                          std::uint8_t v0, std::uint8_t u1, std::uint8_t v1, std::uint8_t u2, std::uint8_t v2,
                          const std::uint8_t* texture);

}  // namespace tolvin
