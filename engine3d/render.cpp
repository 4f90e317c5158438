// SPDX-License-Identifier: MIT
#include "engine3d/render.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

#include "engine3d/engine_internal.h"
#include "engine3d/fillers.h"
#include "engine3d/objects.h"
#include "gfxlib/byte_ranges.h"
#include "gfxlib/drawing_threads.h"
#include "gfxlib/video.h"

namespace tolvin {

namespace {

void classifyObjects(const Camera* camera) {
    const Matrix4& view = camera->viewMatrix;
    for (std::int32_t slot = 0; slot < objectCount; ++slot) {
        SceneObject* object = &objectTable[slot];
        object->flags &= static_cast<std::uint8_t>(~(objectInRange | objectCrossesNear));
        const Vec3 placed{object->posX, -object->posY, object->posZ};
        Vec3 centre;
        transformPoints(&view, &placed, &centre, 1);
        // Depth of the bounding sphere's near side; not a number gets neither bit.
        const double d = centre.z - object->boundingRadius;
        if (nearDistance <= d && d <= farDistance) {
            object->flags |= objectInRange;
        } else if (d < nearDistance) {
            object->flags |= objectCrossesNear;
        }
    }
}

// Larger depth gives a smaller key, so ascending keys run from far to near; every double,
// not-a-number included, gets its place in one total order.
std::uint64_t farFirstKey(double depth) {
    // The bits of the double, copied (the web build's standard library has no std::bit_cast).
    std::uint64_t bits;
    std::memcpy(&bits, &depth, sizeof bits);
    const std::uint64_t ascending = (bits >> 63) ? ~bits : bits ^ (std::uint64_t{1} << 63);
    return ~ascending;
}

// Transforms one object into view space and puts its polygons that face the viewer, and lie
// wholly beyond the near distance, into the draw list.
void collectObject(SceneObject* object, const Camera* camera) {
    Matrix4 rotation;
    matRotation(&rotation, object->angleX, object->angleY, object->angleZ);
    object->normalMatrix = rotation;
    object->modelView = rotation;
    object->modelView.m[3][0] = object->posX;
    object->modelView.m[3][1] = -object->posY;
    object->modelView.m[3][2] = object->posZ;
    matMultiply(&object->modelView, &camera->viewMatrix);
    matMultiply(&object->normalMatrix, &camera->rotation);
    transformPoints(&object->modelView, object->vertices, object->viewVertices, object->vertexCount);
    transformPoints(&object->normalMatrix, object->vertexNormals, object->viewNormals,
                    object->vertexCount);

    const Vec3* view = object->viewVertices;
    const bool testNear = (object->flags & objectCrossesNear) != 0;
    const bool twoSided = (object->flags & objectTwoSided) != 0;
    const Matrix4& n = object->normalMatrix;
    for (std::int32_t i = 0; i < object->polygonCount; ++i) {
        Polygon* polygon = &object->polygons[i];
        const Vec3 normal = polygon->normal;
        polygon->viewNormal = {normal.x * n.m[0][0] + normal.y * n.m[1][0] + normal.z * n.m[2][0],
                               normal.x * n.m[0][1] + normal.y * n.m[1][1] + normal.z * n.m[2][1],
                               normal.x * n.m[0][2] + normal.y * n.m[1][2] + normal.z * n.m[2][2]};
        const Vec3& a = view[polygon->vertexIndex[0]];
        const Vec3& b = view[polygon->vertexIndex[1]];
        const Vec3& c = view[polygon->vertexIndex[2]];
        if (testNear && (a.z < nearDistance || b.z < nearDistance || c.z < nearDistance)) continue;
        const double facing = twoSided ? -1.0 : dot3(polygon->viewNormal, a);
        if (!(facing < 0.0)) continue;
        // A full list takes no more: the rest of the frame's polygons are left out.
        if (drawCount >= polygonCapacity) continue;
        polygon->depth = a.z + b.z + c.z;
        // The record itself is copied into the list once its place in the order is known.
        drawKeys[drawCount++] = {farFirstKey(polygon->depth), polygon};
    }
    projectPoints(object->viewVertices, object->screenPoints, object->vertexCount);
}

// Far to near: a radix sort of the keys' high 32 bits, digit by digit from the lowest up, then
// each run of keys that share those bits put in order by their low bits, then each whole record
// copied into its place in the draw list. Depths that share their high 32 bits lie within a
// millionth of each other, so those runs are short. Distinct depths come out in the one order
// the comparison allows; equal depths keep the order in which they were collected.
struct Digit {
    int shift, bits;
};
// Many keys take three wide digits; a few hundred take four bytes, whose counts cost less to
// clear and add up than the extra pass costs to move them.
constexpr Digit wideDigits[] = {{32, 10}, {42, 11}, {53, 11}};
constexpr Digit byteDigits[] = {{32, 8}, {40, 8}, {48, 8}, {56, 8}};
constexpr std::int32_t keysForWideDigits = 1024;

// The keys sorted by their high halves, stably: in keys or in spare, whichever it gives.
template <std::size_t Digits, int MostBits>
DepthKey* sortByHighHalves(const Digit (&digits)[Digits], DepthKey* keys, DepthKey* spare, std::int32_t count) {
    const auto digitOf = [&digits](std::uint64_t key, std::size_t digit) {
        return static_cast<std::uint32_t>(key >> digits[digit].shift) & ((1u << digits[digit].bits) - 1);
    };
    std::uint32_t histogram[Digits][1u << MostBits] = {};
    for (std::int32_t i = 0; i < count; ++i) {
        for (std::size_t digit = 0; digit < Digits; ++digit) ++histogram[digit][digitOf(keys[i].order, digit)];
    }
    for (std::size_t digit = 0; digit < Digits; ++digit) {
        std::uint32_t* counts = histogram[digit];
        // A digit that all keys share orders nothing.
        if (counts[digitOf(keys[0].order, digit)] == static_cast<std::uint32_t>(count)) continue;
        std::uint32_t position = 0;
        for (std::uint32_t b = 0; b < (1u << digits[digit].bits); ++b) {
            const std::uint32_t here = counts[b];
            counts[b] = position;
            position += here;
        }
        for (std::int32_t i = 0; i < count; ++i) spare[counts[digitOf(keys[i].order, digit)]++] = keys[i];
        std::swap(keys, spare);
    }
    return keys;
}

void sortDrawList() {
    const std::int32_t count = drawCount;
    DepthKey* keys = count >= keysForWideDigits ? sortByHighHalves<3, 11>(wideDigits, drawKeys, drawKeysSpare, count)
                                                : sortByHighHalves<4, 8>(byteDigits, drawKeys, drawKeysSpare, count);
    // Within a run of equal high halves, an insertion sort by the whole key that moves a key
    // only past strictly greater ones, so equal keys keep their order.
    for (std::int32_t i = 1; i < count; ++i) {
        const DepthKey key = keys[i];
        if (keys[i - 1].order >> 32 != key.order >> 32 || keys[i - 1].order <= key.order) continue;
        std::int32_t j = i;
        while (j > 0 && keys[j - 1].order > key.order) {
            keys[j] = keys[j - 1];
            --j;
        }
        keys[j] = key;
    }
    for (std::int32_t i = 0; i < count; ++i) DrawList[i] = *keys[i].source;
}

std::uint8_t litColor(const SceneObject* object, const Vec3& normal) {
    const bool twoSided = (object->flags & objectTwoSided) != 0;
    const std::int32_t steps = object->shadeRange - 1;
    // Wide enough for any number of lights; each term is bounded so that its conversion is
    // defined, far beyond anything that unit normals and a ramp of bytes can give.
    constexpr double bound = 1 << 20;
    std::int64_t colour = object->shadeBase;
    for (std::int32_t l = 0; l < lightCount; ++l) {
        const double d = dot3(normal, viewLightDirections[l]);
        const double v = twoSided ? (d < 0.0 ? -d : d) : -d;
        if (v > 0.0) colour += static_cast<std::int64_t>((v < bound ? v : bound) * steps);
    }
    const std::int64_t top = object->shadeBase + steps;
    if (colour > top) colour = top;
    return static_cast<std::uint8_t>(colour);
}

// The view-space normal picks the texel: (0, 0, -1) the centre, nx = +-1 the side edges. Only
// the low byte counts, so a normal of any length wraps as the formula says; beyond what an
// int32 holds (or not a number) the conversion would be undefined, and such values are held at
// a bound, a multiple of 256.
std::uint8_t environmentCoordinate(double n) {
    constexpr double bound = 1 << 30;
    const double scaled = 128.0 * n;
    const std::int32_t t = scaled > bound ? static_cast<std::int32_t>(bound)
                           : !(scaled >= -bound) ? -static_cast<std::int32_t>(bound)
                                                 : static_cast<std::int32_t>(scaled);
    return static_cast<std::uint8_t>((t + 128) & 255);
}

// What an entry's render type and shading mode ask of the fillers. Both bytes count: a pair
// that no kind names is culled, sorted and counted, but drawn by no filler.
enum class FillerKind { none, flatColour, flatLit, gouraudLit, textured, environmentMapped };

constexpr FillerKind fillerKindOf(unsigned renderType, unsigned shadingMode) {
    if (renderType == 1 && shadingMode == 1) return FillerKind::flatColour;
    if (renderType == 1 && shadingMode == 2) return FillerKind::flatLit;
    if (renderType == 1 && shadingMode == 4) return FillerKind::gouraudLit;
    if (renderType == 2 && shadingMode == 1) return FillerKind::textured;
    if (renderType == 3 && shadingMode == 1) return FillerKind::environmentMapped;
    return FillerKind::none;
}

// One entry through its filler; nearer, when given, is the frame's coverage mask.
void drawEntry(const Polygon& entry, const ClipArea& area, CoverageMask* nearer) {
    const SceneObject* object = &objectTable[entry.objectIndex];
    const std::int32_t i0 = entry.vertexIndex[0], i1 = entry.vertexIndex[1], i2 = entry.vertexIndex[2];
    const ScreenPoint s0 = object->screenPoints[i0];
    const ScreenPoint s1 = object->screenPoints[i1];
    const ScreenPoint s2 = object->screenPoints[i2];
    // Every span lies between the corners' columns and rows: a triangle whose box nearer ones
    // already hold writes nothing, and needs none of its colours or coordinates worked out.
    if (nearer && boxCovered(nearer, area, std::min({s0.x, s1.x, s2.x}), std::min({s0.y, s1.y, s2.y}),
                             std::max({s0.x, s1.x, s2.x}), std::max({s0.y, s1.y, s2.y}))) {
        return;
    }
    switch (fillerKindOf(entry.renderType, entry.shadingMode)) {
    case FillerKind::flatColour:
        fillFlatTriangle(area, nearer, s0.x, s0.y, s1.x, s1.y, s2.x, s2.y, static_cast<std::uint8_t>(entry.color));
        break;
    case FillerKind::flatLit:
        fillFlatTriangle(area, nearer, s0.x, s0.y, s1.x, s1.y, s2.x, s2.y, litColor(object, entry.viewNormal));
        break;
    case FillerKind::gouraudLit:
        fillGouraudTriangle(area, nearer, s0.x, s0.y, s1.x, s1.y, s2.x, s2.y,
                            litColor(object, object->viewNormals[i0]),
                            litColor(object, object->viewNormals[i1]),
                            litColor(object, object->viewNormals[i2]));
        break;
    case FillerKind::textured:
        fillTexturedTriangle(area, nearer, s0.x, s0.y, s1.x, s1.y, s2.x, s2.y, entry.texU0, entry.texV0,
                             entry.texU1, entry.texV1, entry.texU2, entry.texV2, entry.texture);
        break;
    case FillerKind::environmentMapped: {
        const Vec3& n0 = object->viewNormals[i0];
        const Vec3& n1 = object->viewNormals[i1];
        const Vec3& n2 = object->viewNormals[i2];
        fillTexturedTriangle(area, nearer, s0.x, s0.y, s1.x, s1.y, s2.x, s2.y, environmentCoordinate(n0.x),
                             environmentCoordinate(n0.y), environmentCoordinate(n1.x),
                             environmentCoordinate(n1.y), environmentCoordinate(n2.x),
                             environmentCoordinate(n2.y), entry.texture);
        break;
    }
    case FillerKind::none:
        break;
    }
}

// A texture that lies in the drawn part of the back buffer would read what earlier polygons
// wrote; only the order of the list gives that picture.
bool texturesMeetBackBuffer() {
    const std::uint8_t* first = backBuffer + rowOffset[clipTop] + clipLeft;
    const std::uint8_t* last = backBuffer + rowOffset[clipBottom] + clipRight;
    const auto drawn = static_cast<std::size_t>(last - first + 1);
    for (std::int32_t i = 0; i < drawCount; ++i) {
        const std::uint8_t* texture = DrawList[i].texture;
        if (texture && bytesOverlap(texture, 65536, first, drawn)) return true;
    }
    return false;
}

void findEntryRows() {
    for (std::int32_t i = 0; i < drawCount; ++i) {
        const Polygon& entry = DrawList[i];
        const ScreenPoint* points = objectTable[entry.objectIndex].screenPoints;
        const std::int32_t y0 = points[entry.vertexIndex[0]].y;
        const std::int32_t y1 = points[entry.vertexIndex[1]].y;
        const std::int32_t y2 = points[entry.vertexIndex[2]].y;
        drawRows[i] = {std::min({y0, y1, y2}), std::max({y0, y1, y2})};
    }
}

// The frame's coverage mask, for nearest-first filling.
CoverageMask nearestFirstMask;

// The rows top..bottom of the nearest-first frame: the entries that reach them, nearest first.
void drawRowsNearestFirst(const ClipArea& area, CoverageMask* nearer) {
    for (std::int32_t i = drawCount - 1; i >= 0; --i) {
        if (drawRows[i].bottom < area.top || drawRows[i].top > area.bottom) continue;
        drawEntry(DrawList[i], area, nearer);
    }
}

// Each pixel ends with the value of the last entry that covers it, so the list drawn from its
// nearest entry back, each pixel written only by the first entry to reach it, gives the same
// picture at a fraction of the writes (the flight's heaviest frame fills its pixels 1.7 times
// over in order). A pixel depends only on the entries that cover it, so bands of rows can be
// drawn each on its own, in any order, to the same picture.
void drawPolygonListNearestFirst() {
    const ClipArea area = currentClipArea();
    // Without a mask for the area, or with a texture in the drawn part of the back buffer, the
    // list is drawn in order.
    if (!coverageMaskStart(&nearestFirstMask, area) || texturesMeetBackBuffer()) {
        drawPolygonList();
        return;
    }
    CoverageMask* const nearer = &nearestFirstMask;
    const std::int32_t bands = bandsFor(area.bottom - area.top + 1);
    // Even a frame of a few entries is worth its bands: one large polygon's rows split as well.
    if (bands > 1 && drawCount > 0) {
        findEntryRows();
        drawRowsInBands(area.top, area.bottom, bands, [&](std::int32_t top, std::int32_t bottom) {
            drawRowsNearestFirst({area.left, top, area.right, bottom}, nearer);
        });
    } else {
        for (std::int32_t i = drawCount - 1; i >= 0; --i) drawEntry(DrawList[i], area, nearer);
    }
}

}  // namespace

RenderSceneTimer renderSceneTimer = nullptr;

namespace {

void renderFrame(Camera* camera) {
    drawCount = 0;
    updateCamera(camera);
    // The lights depend on the camera alone: turned into view space once for all objects.
    transformPoints(&camera->rotation, lightDirections, viewLightDirections, lightCount);
    classifyObjects(camera);
    for (std::int32_t slot = 0; slot < objectCount; ++slot) {
        SceneObject* object = &objectTable[slot];
        if (!(object->flags & objectShown)) continue;
        if (!(object->flags & (objectInRange | objectCrossesNear))) continue;
        if (!object->polygons) continue;
        collectObject(object, camera);
    }
    if (drawCount > 1) {
        sortDrawList();
    } else if (drawCount == 1) {
        DrawList[0] = *drawKeys[0].source;
    }
    drawPolygonListNearestFirst();
}

}  // namespace

void renderScene(Camera* camera) {
    const RenderSceneTimer timer = renderSceneTimer;
    if (!timer) {
        renderFrame(camera);
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    renderFrame(camera);
    const auto took = std::chrono::steady_clock::now() - start;
    timer(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(took).count()),
          drawCount);
}

void drawPolygonList() {
    const ClipArea area = currentClipArea();
    for (std::int32_t i = 0; i < drawCount; ++i) drawEntry(DrawList[i], area, nullptr);
}

}  // namespace tolvin
