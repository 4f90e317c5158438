// SPDX-License-Identifier: MIT
#include "engine3d/attributes.h"

#include "engine3d/objects.h"

namespace tolvin {

namespace {
// The setters store what they are given; a slot outside the table is the one thing refused,
// since there is no record there to store into.
SceneObject* objectAt(std::int32_t slot) {
    if (slot < 0 || slot >= objectCapacity || !objectTable) return nullptr;
    return &objectTable[slot];
}

// Polygon attributes live in each polygon, not in the object, so the setters for colour, render
// type, shading mode and texture all pass through here and rewrite each one in place.
template <class Change>
void forEachPolygon(std::int32_t slot, Change change) {
    SceneObject* object = objectAt(slot);
    if (!object || !object->polygons) return;
    for (std::int32_t i = 0; i < object->polygonCount; ++i) change(&object->polygons[i]);
}
}  // namespace

// Measures the farthest vertex, then scales by the ratio: radius 50 and size 200 give factor 4. A
// second call with 200 finds radius 200 and factor 1, so calls set the size and do not compound.
void setObjectSize(std::int32_t slot, double size) {
    SceneObject* object = objectAt(slot);
    if (!object) return;
    computeBoundingRadius(slot);
    // All vertices at the origin: no factor makes that any size, so the object keeps its own.
    if (!(object->boundingRadius > 0.0)) return;
    // The radius is above zero here. A size of 0 collapses the vertices onto the origin, and later
    // calls then leave the object as it is.
    const double factor = size / object->boundingRadius;
    matScale(&object->modelView, factor);
    transformPoints(&object->modelView, object->vertices, object->viewVertices, object->vertexCount);
    // viewVertices only held the result; copying it back makes the scale permanent.
    for (std::int32_t i = 0; i < object->vertexCount; ++i) object->vertices[i] = object->viewVertices[i];
    // The stored radius must match the scaled vertices.
    computeBoundingRadius(slot);
}

void setObjectPosition(std::int32_t slot, double x, double y, double z) {
    if (SceneObject* object = objectAt(slot)) {
        object->posX = x;
        object->posY = y;
        object->posZ = z;
    }
}

void setObjectAngles(std::int32_t slot, Angle8 ax, Angle8 ay, Angle8 az) {
    if (SceneObject* object = objectAt(slot)) {
        object->angleX = ax;
        object->angleY = ay;
        object->angleZ = az;
    }
}

void setObjectFlags(std::int32_t slot, std::uint8_t value, std::uint8_t operation) {
    SceneObject* object = objectAt(slot);
    if (!object) return;
    // With flags 5, flagsAnd with 0xFE clears bit 0 and leaves 4, while flagsOr with 2 gives 7.
    switch (operation) {
    case 1: object->flags = value; break;
    case 2: object->flags &= value; break;
    case 3: object->flags |= value; break;
    default: break;
    }
}

void setPolygonColor(std::int32_t slot, std::int32_t colour) {
    forEachPolygon(slot, [colour](Polygon* polygon) { polygon->color = colour; });
}

void setRenderType(std::int32_t slot, std::uint8_t type) {
    forEachPolygon(slot, [type](Polygon* polygon) { polygon->renderType = type; });
}

void setShading(std::int32_t slot, std::uint8_t mode, std::uint8_t base, std::uint8_t range) {
    SceneObject* object = objectAt(slot);
    if (!object) return;
    // The mode goes to each polygon, but base and range belong to the object, so all its lit
    // polygons share one run of shades.
    forEachPolygon(slot, [mode](Polygon* polygon) { polygon->shadingMode = mode; });
    object->shadeBase = base;
    object->shadeRange = range;
}

// A null texture is stored too; fillTexturedTriangle then draws nothing.
void setTexture(std::int32_t slot, const std::uint8_t* texture) {
    forEachPolygon(slot, [texture](Polygon* polygon) { polygon->texture = texture; });
}

}  // namespace tolvin
