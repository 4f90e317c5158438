// What the engine's own sources share and its users need not see.
#pragma once

#include <cstdint>

#include "engine3d/objects.h"

// One polygon of the frame on its way into the draw list: its depth made into an unsigned
// integer that orders the same way, far first, and the object's polygon it copies.
struct DepthKey {
    std::uint64_t order;
    const Polygon* source;
};

extern DepthKey* drawKeys;        // polygonCapacity keys each, and as many for the sort
extern DepthKey* drawKeysSpare;

void freeObjectArrays(SceneObject* object);

// dividend / n truncated toward zero, for n >= 1 and dividends of at most 2^31 - 1 in size;
// the fillers' division, by reciprocal where that is exact.
std::int32_t fixedQuotient(std::int32_t dividend, std::int32_t n);

// Nearest-first filling: between begin and end the fillers write only the pixels that no
// triangle filled since begin holds, so drawing a list from its last entry to its first gives
// the picture that drawing it in order gives. begin refuses (and nothing changes) when the
// clip rectangle is empty or too wide, or when rows of the back buffer share bytes.
bool beginNearestFirst();
void endNearestFirst();
