// SPDX-License-Identifier: MIT
/// @file
/// Writing KOB object chunks, the format loadObject reads: the object's vertices, triangles,
/// face and vertex normals and texture coordinates, laid out as docs/libraries/engine3d.md
/// describes. The data builder writes the demo's objects with it and tolvin-obj2kob a
/// Wavefront OBJ file's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine3d/math3d.h"
#include "engine3d/mesh_object.h"
#include "gfxlib/global_names.h"

namespace tolvin {

/// What a KOB chunk holds: a face normal for each triangle and a normal for each vertex beside
/// the mesh, all in the engine's frame (y down). Normals are written as given.
struct KobObject {
    std::vector<Vec3> vertices;        ///< in the engine's frame (y down)
    std::vector<MeshTriangle> triangles;   ///< each facing where its corners' order points, as in Mesh3D
    std::vector<Vec3> faceNormals;     ///< one per triangle, pointing out
    std::vector<Vec3> vertexNormals;   ///< one per vertex
};

/// The most vertices, and the most triangles, a chunk can count (16 bits each).
constexpr std::size_t kobMaxCount = 65535;

/// The bytes of a chunk of vertices and triangles: 8 + 24 for each of either.
std::size_t kobChunkSize(std::size_t vertices, std::size_t triangles);

/// The object with its normals worked out as loadMeshObject works them out, so that the chunk
/// loads to the object loadMeshObject makes (to the precision of the format's floats).
KobObject kobObjectFromMesh(const Mesh3D& mesh);

/// Appends the chunk of object to out. False, and out unchanged, when it has no vertex or no
/// triangle, more than kobMaxCount of either, a corner outside its vertices, or not one
/// normal for each triangle and each vertex.
bool appendKobChunk(const KobObject& object, std::vector<std::uint8_t>* out);

}  // namespace tolvin
