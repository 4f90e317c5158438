// SPDX-License-Identifier: MIT
#include "engine3d/objects.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effects/tables.h"
#include "engine3d/engine_internal.h"
#include "gfxlib/errors.h"

namespace tolvin {

// Holds the engine's shared state: the object table, the draw list with its sort storage, and the
// lights. engineInit sizes these arrays once, and until it has run the capacity of 0 makes
// loadObject refuse every slot. Each slot owns its own vertex and polygon arrays, so release works
// on two levels: the slots' arrays first, then the table that points to them.
SceneObject* objectTable = nullptr;
std::int32_t objectCapacity = 0;
std::int32_t objectCount = 0;
std::int32_t polygonCapacity = 0;
Polygon* DrawList = nullptr;
std::int32_t drawCount = 0;
std::int32_t lightCount = 0;
Vec3* lightDirections = nullptr;
Vec3* viewLightDirections = nullptr;

// The sort's working storage, sized with the draw list so that no frame allocates.
DepthKey* drawKeys = nullptr;
DepthKey* drawKeysSpare = nullptr;
RowRange* drawRows = nullptr;

namespace {

bool allocateArrays(SceneObject* object, std::int32_t v, std::int32_t p) {
    object->vertices = new (std::nothrow) Vec3[v];
    // The arrays each frame writes are zeroed, their pages had at load rather than in a frame.
    object->viewVertices = object->vertices ? new (std::nothrow) Vec3[v]() : nullptr;
    object->screenPoints = object->viewVertices ? new (std::nothrow) ScreenPoint[v]() : nullptr;
    object->vertexNormals = object->screenPoints ? new (std::nothrow) Vec3[v] : nullptr;
    object->viewNormals = object->vertexNormals ? new (std::nothrow) Vec3[v]() : nullptr;
    object->polygons = object->viewNormals ? new (std::nothrow) Polygon[p]() : nullptr;
    return object->polygons != nullptr;
}

}  // namespace

ErrorCode prepareObjectSlot(std::int32_t slot, std::int32_t v, std::int32_t p, SceneObject** out) {
    SceneObject* object = &objectTable[slot];
    freeObjectArrays(object);   // slots are loaded once; a second load must not leak the first
    object->posX = object->posY = object->posZ = 0.0;
    object->angleX = object->angleY = object->angleZ = 0;
    object->flags = objectInRange;
    object->vertexCount = v;
    object->polygonCount = p;
    if (!allocateArrays(object, v, p)) {
        freeObjectArrays(object);
        object->vertexCount = object->polygonCount = 0;
        return errNoMemory;
    }
    for (std::int32_t i = 0; i < p; ++i) {
        Polygon& polygon = object->polygons[i];
        polygon.color = 0;
        polygon.objectIndex = slot;
        polygon.renderType = 1;
        polygon.shadingMode = 1;
        polygon.texture = nullptr;
    }
    *out = object;
    return 0;
}

// Nulling the pointers lets this run again on the same slot. The counts stay as they were, so a
// caller that keeps the slot must reset them, as loadObject does when it fails.
void freeObjectArrays(SceneObject* object) {
    delete[] object->vertices;
    delete[] object->viewVertices;
    delete[] object->screenPoints;
    delete[] object->vertexNormals;
    delete[] object->viewNormals;
    delete[] object->polygons;
    object->vertices = nullptr;
    object->viewVertices = nullptr;
    object->screenPoints = nullptr;
    object->vertexNormals = nullptr;
    object->viewNormals = nullptr;
    object->polygons = nullptr;
}

namespace {
void freeEngineArrays() {
    delete[] objectTable;
    delete[] DrawList;
    delete[] lightDirections;
    delete[] viewLightDirections;
    delete[] drawKeys;
    delete[] drawKeysSpare;
    delete[] drawRows;
    objectTable = nullptr;
    DrawList = nullptr;
    lightDirections = nullptr;
    viewLightDirections = nullptr;
    drawKeys = nullptr;
    drawKeysSpare = nullptr;
    drawRows = nullptr;
}
}  // namespace

ErrorCode engineInit(std::int32_t maxObjects, std::int32_t maxPolygons, std::int32_t lights) {
    // A second start would lose the first table and every object in it.
    if (objectTable) engineRelease();
    buildAngleTables();
    objectCapacity = std::max(maxObjects, 0);
    polygonCapacity = std::max(maxPolygons, 0);
    lightCount = std::max(lights, 0);
    objectCount = 0;
    drawCount = 0;

    objectTable = new (std::nothrow) SceneObject[objectCapacity]();
    // The frame's lists are zeroed here, so that their pages are had now and not in the first
    // frame that reaches far into them (the heaviest frame of a scene is often its first).
    DrawList = new (std::nothrow) Polygon[polygonCapacity]();
    // Zeroed so that a frame drawn before setLight reads no garbage: such a light adds nothing.
    lightDirections = new (std::nothrow) Vec3[lightCount]();
    viewLightDirections = new (std::nothrow) Vec3[lightCount]();
    drawKeys = new (std::nothrow) DepthKey[polygonCapacity]();
    drawKeysSpare = new (std::nothrow) DepthKey[polygonCapacity]();
    drawRows = new (std::nothrow) RowRange[polygonCapacity]();
    if (!objectTable || !DrawList || !lightDirections || !viewLightDirections || !drawKeys || !drawKeysSpare ||
        !drawRows) {
        freeEngineArrays();
        objectCapacity = polygonCapacity = lightCount = 0;
        return errNoMemory;
    }
    return 0;
}

void engineRelease() {
    // Walks the whole capacity, not objectCount, because a slot may be loaded out of order.
    for (std::int32_t slot = 0; slot < objectCapacity && objectTable; ++slot) {
        freeObjectArrays(&objectTable[slot]);
    }
    objectCapacity = 0;
    polygonCapacity = 0;
    objectCount = 0;
    drawCount = 0;
    lightCount = 0;
    freeEngineArrays();
}

// Compares squared lengths and takes one root at the end: vertices (1, 2, 2) and (3, 4, 0) give 9
// and 25, so the radius is 5. Without vertices it is 0.
void computeBoundingRadius(std::int32_t slot) {
    if (slot < 0 || slot >= objectCapacity) return;
    SceneObject* object = &objectTable[slot];
    double largest = 0.0;
    for (std::int32_t i = 0; i < object->vertexCount; ++i) {
        const Vec3& v = object->vertices[i];
        const double squared = v.x * v.x + v.y * v.y + v.z * v.z;
        if (squared > largest) largest = squared;
    }
    object->boundingRadius = std::sqrt(largest);
}

}  // namespace tolvin
