// SPDX-License-Identifier: MIT
/// @file
/// The engine's object table and its object file format, KOB.
///
/// A KOB object is a little-endian chunk: "KOB" and a byte of section flags (1 vertices, 2
/// polygons, 4 polygon normals, 8 vertex normals; all four are required), a 16-bit vertex
/// count V and V x 3 floats, a 16-bit polygon count P and P x 3 16-bit vertex indices, P face
/// normals and V vertex normals (3 floats each), and P x 6 bytes of texture coordinates (u, v
/// of each corner, 0..255 over a 256 x 256 texture). Face normals point out of the object: a
/// polygon whose normal faces away from the camera is not drawn.
#pragma once

#include <cstdint>

#include "engine3d/math3d.h"
#include "gfxlib/types.h"
#include "gfxlib/global_names.h"

namespace tolvin {

/// The bits of SceneObject::flags.
enum : std::uint8_t {
    objectInRange = 1,       ///< within 3..1000 of the camera this frame (set by renderScene)
    objectCrossesNear = 2,   ///< crosses the near distance this frame: polygons are tested one by one
    objectTwoSided = 4,      ///< every polygon is drawn whichever way it faces, and lit on both sides
    objectShown = 8,         ///< drawn at all (setObjectFlags)
};

/// One triangle of an object, and an entry of the draw list.
struct Polygon {
    std::int32_t vertexIndex[3];   ///< its corners, indices into the object's vertices
    std::int32_t color;            ///< palette index of render type 1 with flat colour (setPolygonColor)
    std::uint8_t texU0;            ///< texture column of corner 0
    std::uint8_t texV0;            ///< texture line of corner 0
    std::uint8_t texU1;            ///< texture column of corner 1
    std::uint8_t texV1;            ///< texture line of corner 1
    std::uint8_t texU2;            ///< texture column of corner 2
    std::uint8_t texV2;            ///< texture line of corner 2
    Vec3 normal;                   ///< face normal in the object's frame
    Vec3 viewNormal;               ///< face normal in view space, this frame
    double depth;                  ///< sum of the corners' view-space z, this frame
    std::int32_t objectIndex;      ///< the slot of its object
    std::uint8_t renderType;       ///< 1 solid, 2 textured, 3 environment-mapped
    std::uint8_t shadingMode;      ///< 1 flat colour, 2 flat lit, 4 gouraud lit
    const std::uint8_t* texture;   ///< 256 x 256 palette indices for render types 2 and 3
};

/// An object of the engine's table.
struct SceneObject {
    double boundingRadius;         ///< distance of its farthest vertex from its origin
    double posX;                   ///< position, x to the right
    double posY;                   ///< position, y up
    double posZ;                   ///< position, z away from the camera
    Angle8 angleX;                 ///< turn about x (256 a turn), applied first
    Angle8 angleY;                 ///< turn about y, applied second
    Angle8 angleZ;                 ///< turn about z, applied last
    std::int32_t vertexCount;      ///< vertices
    Vec3* vertices;                ///< its vertices, in its own frame
    Vec3* viewVertices;            ///< the vertices in view space, this frame
    ScreenPoint* screenPoints;     ///< the vertices projected, this frame
    Vec3* vertexNormals;           ///< a normal a vertex, for gouraud lighting and environment maps
    Vec3* viewNormals;             ///< the vertex normals in view space, this frame
    Matrix4 modelView;             ///< object to view space, this frame
    Matrix4 normalMatrix;          ///< the rotation part of modelView, for the normals
    std::int32_t polygonCount;     ///< polygons
    Polygon* polygons;             ///< its polygons
    std::uint8_t flags;            ///< objectInRange | objectCrossesNear | objectTwoSided | objectShown
    std::uint8_t shadeBase;        ///< first palette index of its lit shades (setShading)
    std::uint8_t shadeRange;       ///< number of its lit shades
};

extern SceneObject* objectTable;          ///< the table, objectCapacity slots
extern std::int32_t objectCapacity;       ///< slots of the table
extern std::int32_t objectCount;          ///< objects loaded; renderScene draws slots 0..objectCount-1
extern std::int32_t polygonCapacity;      ///< the most polygons a frame draws
extern Polygon* DrawList;                 ///< this frame's polygons, far to near
extern std::int32_t drawCount;            ///< entries of DrawList this frame
extern std::int32_t lightCount;           ///< directional lights
extern Vec3* lightDirections;             ///< each light's direction, unit length (setLight)
extern Vec3* viewLightDirections;         ///< the lights' directions in view space, this frame

/// Starts the engine: builds the angle tables and allocates a table of maxObjects slots, a
/// draw list of maxPolygons entries (the most polygons a frame draws; the rest are left out)
/// and lights directional lights. A second call releases the first table.
/// @return 0, or errNoMemory (the engine is then empty).
[[nodiscard]] ErrorCode engineInit(std::int32_t maxObjects, std::int32_t maxPolygons, std::int32_t lights);
/// Frees every object, the table, the draw list and the lights.
void engineRelease();
/// Reads the KOB object that starts offset bytes into fileName into slot (0 for a file of its
/// own). Load slots 0, 1, 2... in order: each load counts one more object for renderScene.
/// The object starts at the origin, unturned, hidden, solid in flat colour 0.
/// @return 0; errEngineNotStarted before engineInit; errTooManyObjects when the table is full
///         or slot lies outside it; errNotKob,
///         errNoVertices, errNoPolygons, errNoVertexNormals, errNoPolygonNormals,
///         errObjectTruncated or errBadVertexIndex for a chunk it cannot take; errNoMemory; or
///         the platform's error for the file (errFileNotFound when missing). On failure the
///         slot holds nothing.
[[nodiscard]] ErrorCode loadObject(const char* fileName, std::int32_t slot, std::int32_t offset);
/// Sets the slot's boundingRadius from its vertices (loadObject and setObjectSize do so).
void computeBoundingRadius(std::int32_t slot);

}  // namespace tolvin
