// SPDX-License-Identifier: MIT
#include "engine3d/kob_writer.h"

#include <cstring>

namespace tolvin {

namespace {

// Turns a mesh and its normals into the bytes of a KOB chunk at the end of the caller's vector.
// appendKobChunk tests the whole object before its first write, then sends each section through
// the little-endian helpers; kobObjectFromMesh fills in the normals beforehand.
void putU16(std::vector<std::uint8_t>* out, std::size_t value) {
    out->push_back(static_cast<std::uint8_t>(value & 0xFF));
    out->push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// Little-endian whatever the machine: the float's bits, lowest byte first.
void putF32(std::vector<std::uint8_t>* out, double value) {
    const float f = static_cast<float>(value);
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

void putVec(std::vector<std::uint8_t>* out, const Vec3& v) {
    putF32(out, v.x);
    putF32(out, v.y);
    putF32(out, v.z);
}

}  // namespace

// The fixed 8 are the letters and flags (4) and two counts of 2. A vertex takes 12 for position
// and 12 for normal, a triangle 6 + 12 + 6. A cube of 8 vertices and 12 triangles makes 488.
std::size_t kobChunkSize(std::size_t vertices, std::size_t triangles) {
    return 8 + 24 * vertices + 24 * triangles;
}

KobObject kobObjectFromMesh(const Mesh3D& mesh) {
    KobObject object{mesh.vertices, mesh.triangles, {}, {}};
    // Corners must be in range already, as meshNormals indexes the vertices by them unchecked.
    meshNormals(mesh, &object.faceNormals, &object.vertexNormals);
    return object;
}

bool appendKobChunk(const KobObject& object, std::vector<std::uint8_t>* out) {
    const std::size_t v = object.vertices.size(), p = object.triangles.size();
    if (v == 0 || p == 0 || v > kobMaxCount || p > kobMaxCount) return false;
    if (object.faceNormals.size() != p || object.vertexNormals.size() != v) return false;
    for (const MeshTriangle& t : object.triangles) {
        for (const std::int32_t c : t.corner) {
            if (c < 0 || static_cast<std::size_t>(c) >= v) return false;
        }
    }
    out->reserve(out->size() + kobChunkSize(v, p));
    out->insert(out->end(), {'K', 'O', 'B', 0x0F});   // all four sections
    putU16(out, v);
    for (const Vec3& position : object.vertices) putVec(out, position);
    // loadObject finds this count by skipping 12 bytes a vertex, so it must directly follow the
    // positions.
    putU16(out, p);
    for (const MeshTriangle& t : object.triangles) {
        for (const std::int32_t c : t.corner) putU16(out, static_cast<std::size_t>(c));
    }
    for (const Vec3& n : object.faceNormals) putVec(out, n);
    for (const Vec3& n : object.vertexNormals) putVec(out, n);
    for (const MeshTriangle& t : object.triangles) {
        for (int k = 0; k < 3; ++k) {
            out->push_back(t.u[k]);
            out->push_back(t.v[k]);
        }
    }
    return true;
}

}  // namespace tolvin
