// SPDX-License-Identifier: MIT
#include "engine3d/mesh_object.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine3d/engine_internal.h"
#include "engine3d/objects.h"
#include "gfxlib/errors.h"

namespace tolvin {

namespace {

// Loads meshes held in memory into the object table, and builds cube, tetrahedron, sphere and
// torus meshes to load. The builders list vertices first, then pass each triangle through facing
// with a point inside the solid, because corner order alone decides which way meshNormals points a
// face. loadMeshObject checks the mesh, has a slot prepared, fills it and only then counts the
// object.
constexpr double pi = 3.14159265358979323846;

Vec3 minus(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Maps 0..1 to 0..255, rounding to nearest by the added half: 0.25 gives 63.75 + 0.5, cut to 64.
std::uint8_t textureByte(double fraction) {
    return static_cast<std::uint8_t>(std::clamp(fraction, 0.0, 1.0) * 255.0 + 0.5);
}

// A triangle of corners a, b, c turned, if needed, so that its normal points away from inside.
MeshTriangle facing(const std::vector<Vec3>& vertices, MeshTriangle t, const Vec3& inside) {
    const Vec3& a = vertices[static_cast<std::size_t>(t.corner[0])];
    const Vec3 normal = cross(minus(vertices[static_cast<std::size_t>(t.corner[1])], a),
                              minus(vertices[static_cast<std::size_t>(t.corner[2])], a));
    // A negative dot product means the normal points towards inside. Swapping two corners reverses
    // the cross product, and their texture coordinates move along so that each corner keeps its
    // texel. A triangle with no area gives 0 and stays as it is.
    if (dot3(normal, minus(a, inside)) < 0) {
        std::swap(t.corner[1], t.corner[2]);
        std::swap(t.u[1], t.u[2]);
        std::swap(t.v[1], t.v[2]);
    }
    return t;
}

}  // namespace

ErrorCode loadMeshObject(std::int32_t slot, const Mesh3D& mesh) {
    if (!objectTable) return errEngineNotStarted;
    if (objectCount >= objectCapacity || slot < 0 || slot >= objectCapacity) return errTooManyObjects;
    if (mesh.vertices.empty()) return errNoVertices;
    if (mesh.triangles.empty()) return errNoPolygons;
    // Held at INT32_MAX so that a larger size cannot turn negative in the narrowing.
    const auto v = static_cast<std::int32_t>(std::min<std::size_t>(mesh.vertices.size(), INT32_MAX));
    const auto p = static_cast<std::int32_t>(std::min<std::size_t>(mesh.triangles.size(), INT32_MAX));
    // Done before the slot is prepared, so a bad corner leaves the slot alone, and before
    // meshNormals, which indexes by corner without checking.
    for (const MeshTriangle& t : mesh.triangles) {
        for (const std::int32_t c : t.corner) {
            if (c < 0 || c >= v) return errBadVertexIndex;
        }
    }
    SceneObject* object = nullptr;
    if (ErrorCode code = prepareObjectSlot(slot, v, p, &object)) return code;

    std::copy(mesh.vertices.begin(), mesh.vertices.end(), object->vertices);
    for (std::int32_t i = 0; i < p; ++i) {
        const MeshTriangle& t = mesh.triangles[static_cast<std::size_t>(i)];
        Polygon& polygon = object->polygons[i];
        for (int k = 0; k < 3; ++k) polygon.vertexIndex[k] = t.corner[k];
        polygon.texU0 = t.u[0], polygon.texV0 = t.v[0];
        polygon.texU1 = t.u[1], polygon.texV1 = t.v[1];
        polygon.texU2 = t.u[2], polygon.texV2 = t.v[2];
    }
    std::vector<Vec3> faceNormals, vertexNormals;
    try {
        meshNormals(mesh, &faceNormals, &vertexNormals);
    } catch (const std::bad_alloc&) {
        // The slot is already sized but not yet counted: its arrays are released and its counts
        // zeroed, while objectCount stays as it was.
        freeObjectArrays(object);
        object->vertexCount = object->polygonCount = 0;
        return errNoMemory;
    }
    for (std::int32_t i = 0; i < p; ++i) object->polygons[i].normal = faceNormals[static_cast<std::size_t>(i)];
    std::copy(vertexNormals.begin(), vertexNormals.end(), object->vertexNormals);
    ++objectCount;
    computeBoundingRadius(slot);
    return 0;
}

// Bits 0, 1 and 2 of a vertex's number choose the sign of x, y and z: vertex 5 is (+, -, +). Each
// face is split along the diagonal from its first corner to its third.
Mesh3D cubeMesh(double halfSize) {
    Mesh3D mesh;
    for (int i = 0; i < 8; ++i) {
        mesh.vertices.push_back({i & 1 ? halfSize : -halfSize, i & 2 ? halfSize : -halfSize,
                                 i & 4 ? halfSize : -halfSize});
    }
    // Each face by its four corners around it; two triangles, the texture over the face.
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& f : faces) {
        mesh.triangles.push_back(facing(mesh.vertices, {{f[0], f[1], f[2]}, {0, 255, 255}, {0, 0, 255}}, {0, 0, 0}));
        mesh.triangles.push_back(facing(mesh.vertices, {{f[0], f[2], f[3]}, {0, 255, 0}, {0, 255, 255}}, {0, 0, 0}));
    }
    return mesh;
}

// The vertices are alternate corners of a cube of half side s, each s times the root of 3, that is
// radius, from the centre.
Mesh3D tetrahedronMesh(double radius) {
    Mesh3D mesh;
    const double s = radius / std::sqrt(3.0);
    mesh.vertices = {{s, s, s}, {s, -s, -s}, {-s, s, -s}, {-s, -s, s}};
    const int faces[4][3] = {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}};
    for (const auto& f : faces) {
        mesh.triangles.push_back(facing(mesh.vertices, {{f[0], f[1], f[2]}, {128, 0, 255}, {0, 255, 255}}, {0, 0, 0}));
    }
    return mesh;
}

// Makes 2 + (rings - 1) x segments vertices and 2 x segments x (rings - 1) triangles: 26 and 48
// for 4 rings of 8 segments. Fewer than 2 rings would leave no row between the poles.
Mesh3D sphereMesh(double radius, int rings, int segments) {
    rings = std::max(rings, 2);
    segments = std::max(segments, 3);
    Mesh3D mesh;
    // A vertex at each pole and rows between them; the texture's seam is in the triangles'
    // coordinates, not in doubled vertices, so the normals are smooth across it.
    mesh.vertices.push_back({0, -radius, 0});
    for (int r = 1; r < rings; ++r) {
        const double polar = pi * r / rings;
        for (int s = 0; s < segments; ++s) {
            const double around = 2 * pi * s / segments;
            mesh.vertices.push_back({radius * std::sin(polar) * std::cos(around), -radius * std::cos(polar),
                                     radius * std::sin(polar) * std::sin(around)});
        }
    }
    mesh.vertices.push_back({0, radius, 0});
    const int top = 0, bottom = static_cast<int>(mesh.vertices.size()) - 1;
    // Row 1 starts at vertex 1, after the pole. The column wraps: with 8 segments, at(2, 8) is
    // vertex 9, the same as at(2, 0).
    const auto at = [segments](int r, int s) { return 1 + (r - 1) * segments + s % segments; };
    for (int r = 0; r < rings; ++r) {
        const std::uint8_t v0 = textureByte(double(r) / rings), v1 = textureByte(double(r + 1) / rings);
        for (int s = 0; s < segments; ++s) {
            // s + 1 is not wrapped here, so the last of 8 columns runs from 223 to 255 instead of
            // back to 0, although its right-hand corners are column 0's vertices.
            const std::uint8_t u0 = textureByte(double(s) / segments), u1 = textureByte(double(s + 1) / segments);
            const int a = r == 0 ? top : at(r, s), b = r == 0 ? top : at(r, s + 1);
            const int c = r == rings - 1 ? bottom : at(r + 1, s + 1), d = r == rings - 1 ? bottom : at(r + 1, s);
            // In the first ring a and b are both the pole, and in the last c and d are, so the
            // triangle that would have no area is left out of each.
            if (r > 0) mesh.triangles.push_back(facing(mesh.vertices, {{a, b, c}, {u0, u1, u1}, {v0, v0, v1}}, {0, 0, 0}));
            if (r < rings - 1) {
                mesh.triangles.push_back(facing(mesh.vertices, {{a, c, d}, {u0, u1, u0}, {v0, v1, v1}}, {0, 0, 0}));
            }
        }
    }
    return mesh;
}

// The ring lies in the xz plane about the y axis; reach is a vertex's distance from that axis.
// Vertices are stored a whole tube section at a time, sides to each segment.
Mesh3D torusMesh(double ringRadius, double tubeRadius, int segments, int sides) {
    segments = std::max(segments, 3);
    sides = std::max(sides, 3);
    Mesh3D mesh;
    for (int s = 0; s < segments; ++s) {
        const double around = 2 * pi * s / segments;
        for (int t = 0; t < sides; ++t) {
            const double tube = 2 * pi * t / sides;
            const double reach = ringRadius + tubeRadius * std::cos(tube);
            mesh.vertices.push_back({reach * std::cos(around), tubeRadius * std::sin(tube), reach * std::sin(around)});
        }
    }
    // Both indices wrap, closing the ring and the tube: with 4 segments of 3 sides, at(4, 3) is
    // vertex 0.
    const auto at = [segments, sides](int s, int t) { return (s % segments) * sides + t % sides; };
    for (int s = 0; s < segments; ++s) {
        // Half a step on, midway between the two sections these triangles join. The origin would
        // not serve as inside here, since faces on the inner side of the ring point towards the
        // axis.
        const double middle = 2 * pi * (s + 0.5) / segments;
        // Out of the tube is away from the ring's circle at that point.
        const Vec3 inside{ringRadius * std::cos(middle), 0, ringRadius * std::sin(middle)};
        for (int t = 0; t < sides; ++t) {
            const std::uint8_t u0 = textureByte(double(s) / segments), u1 = textureByte(double(s + 1) / segments);
            const std::uint8_t v0 = textureByte(double(t) / sides), v1 = textureByte(double(t + 1) / sides);
            mesh.triangles.push_back(
                facing(mesh.vertices, {{at(s, t), at(s + 1, t), at(s + 1, t + 1)}, {u0, u1, u1}, {v0, v0, v1}}, inside));
            mesh.triangles.push_back(
                facing(mesh.vertices, {{at(s, t), at(s + 1, t + 1), at(s, t + 1)}, {u0, u1, u0}, {v0, v1, v1}}, inside));
        }
    }
    return mesh;
}

}  // namespace tolvin
