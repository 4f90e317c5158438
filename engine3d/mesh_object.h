// SPDX-License-Identifier: MIT
/// @file
/// Objects made in memory instead of read from a KOB file: vertices and triangles given by the
/// program, their normals worked out here, and the usual primitives (cube, tetrahedron, sphere,
/// torus) ready made. The vertices are in the engine's own frame, as in a KOB file: x right,
/// y down, z away from the viewer.
#pragma once

#include <cstdint>
#include <vector>

#include "engine3d/math3d.h"
#include "gfxlib/types.h"
#include "gfxlib/global_names.h"

namespace tolvin {

/// One triangle of a mesh: its corners, indices into the vertices, and each corner's texture
/// coordinates (0..255, used by render type 2).
struct MeshTriangle {
    std::int32_t corner[3];     ///< the vertices, in the order that makes (b - a) x (c - a) point out
    std::uint8_t u[3] = {};     ///< each corner's texture column
    std::uint8_t v[3] = {};     ///< each corner's texture row
};

/// A mesh in memory: what loadMeshObject takes and the primitives below give.
struct Mesh3D {
    std::vector<Vec3> vertices;             ///< in the engine's frame (y down)
    std::vector<MeshTriangle> triangles;    ///< each facing where its corners' order points
};

/// Puts mesh into slot as loadObject puts a KOB object there: at the origin, unturned, hidden,
/// solid in flat colour 0. Each triangle's normal is (b - a) x (c - a) made unit length, and
/// each vertex's normal the unit sum of the triangles around it weighted by their areas (which
/// smooths curved surfaces for gouraud shading and environment mapping).
/// @return 0; errEngineNotStarted before engineInit; errTooManyObjects when the table is full or
///         slot lies outside it; errNoVertices or errNoPolygons for an empty mesh;
///         errBadVertexIndex for a corner the mesh does not have; errNoMemory. On failure the slot
///         holds nothing.
[[nodiscard]] ErrorCode loadMeshObject(std::int32_t slot, const Mesh3D& mesh);

/// The normals loadMeshObject gives mesh: one for each triangle into faceNormals, one for each
/// vertex into vertexNormals (a vertex of no triangle gets (0, 0, 0)). Every corner must name a
/// vertex of the mesh.
void meshNormals(const Mesh3D& mesh, std::vector<Vec3>* faceNormals, std::vector<Vec3>* vertexNormals);

/// A cube of edge 2 x halfSize about the origin: 8 vertices shared by 12 triangles, each face
/// mapped over the whole texture.
Mesh3D cubeMesh(double halfSize);
/// A regular tetrahedron whose corners lie radius from the origin.
Mesh3D tetrahedronMesh(double radius);
/// A sphere of radius: rings bands from pole to pole (at least 2) of segments quads each (at
/// least 3), the texture wrapped once around it.
Mesh3D sphereMesh(double radius, int rings, int segments);
/// A torus about the y axis: a tube of tubeRadius around a circle of ringRadius, segments steps
/// around the ring and sides steps around the tube (at least 3 each).
Mesh3D torusMesh(double ringRadius, double tubeRadius, int segments, int sides);

}  // namespace tolvin
