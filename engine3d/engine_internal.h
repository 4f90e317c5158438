// What the engine's own sources share and its users need not see.
#pragma once

#include <cstdint>

#include "engine3d/objects.h"

// One draw-list entry's sort key: its depth made into an unsigned integer that orders the same
// way, and where the entry stands in the list.
struct DepthKey {
    std::uint64_t order;
    std::int32_t entry;
};

extern Polygon* drawListSpare;    // the list's other half: the sort gathers into it, then swaps
extern DepthKey* drawKeys;        // polygonCapacity keys each
extern DepthKey* drawKeysSpare;

void freeObjectArrays(SceneObject* object);
