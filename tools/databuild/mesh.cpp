// SPDX-License-Identifier: MIT
#include "tools/databuild/mesh.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine3d/kob_writer.h"

using namespace tolvin;

namespace databuild {

// Builds triangle meshes and packs them into KOB chunks. Vertices are added first, then faces that
// name them by index and take a flat normal from their winding; further steps join, smooth, flip,
// scale or turn a whole mesh before writeKob converts it. Positions and vertex normals are
// parallel lists and must stay equally long. A face's corners, mapping and normal belong together,
// so whatever turns one of them over has to turn the others.
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double length(V3 a) { return std::sqrt(dot(a, a)); }
V3 normalised(V3 a) {
    const double l = length(a);
    // A vector of length 0 has no direction; it gets a fixed unit vector, so faces without area
    // and unused vertices still have a normal that can be written.
    return l > 0 ? a * (1.0 / l) : V3{0, 0, -1};
}

int addVertex(Mesh* mesh, V3 position, V3 normal) {
    mesh->positions.push_back(position);
    mesh->normals.push_back(normal);
    return static_cast<int>(mesh->positions.size()) - 1;
}

void addFace(Mesh* mesh, int a, int b, int c, std::array<std::uint8_t, 6> uv) {
    // The corners must already be in the mesh, for the normal is computed now from where they
    // stand; moving single vertices later would leave it out of date.
    const V3 p0 = mesh->positions[a], p1 = mesh->positions[b], p2 = mesh->positions[c];
    mesh->faces.push_back({{a, b, c}, uv, normalised(cross(p1 - p0, p2 - p0))});
}

namespace {

// The same triangle wound the other way, its mapping and normal with it.
void turnFace(Face* f) {
    // Swapping two corners reverses the winding. Their texture pairs, uv[2..3] and uv[4..5], move
    // with them, so the texture stays where it was on the face.
    std::swap(f->v[1], f->v[2]);
    std::swap(f->uv[2], f->uv[4]);
    std::swap(f->uv[3], f->uv[5]);
    f->normal = f->normal * -1.0;
}

}  // namespace

void addFaceFacing(Mesh* mesh, int a, int b, int c, V3 outward, std::array<std::uint8_t, 6> uv) {
    addFace(mesh, a, b, c, uv);
    Face& f = mesh->faces.back();
    // Only the sign counts, so `outward` may have any length; a face exactly edge-on to it stays
    // as it was wound.
    if (dot(f.normal, outward) < 0) turnFace(&f);
}

void appendMesh(Mesh* mesh, const Mesh& part) {
    // Taken before the part's vertices go in: on a mesh of 12 vertices the part's corner 0 becomes
    // 12.
    const int base = static_cast<int>(mesh->positions.size());
    mesh->positions.insert(mesh->positions.end(), part.positions.begin(), part.positions.end());
    mesh->normals.insert(mesh->normals.end(), part.normals.begin(), part.normals.end());
    for (Face f : part.faces) {
        for (int& k : f.v) k += base;
        mesh->faces.push_back(f);
    }
}

void smoothNormals(Mesh* mesh) {
    std::vector<V3> sum(mesh->positions.size());
    for (const Face& f : mesh->faces) {
        const V3 p0 = mesh->positions[f.v[0]], p1 = mesh->positions[f.v[1]],
                 p2 = mesh->positions[f.v[2]];
        const V3 area = cross(p1 - p0, p2 - p0);   // weights large faces more
        for (int k : f.v) sum[k] = sum[k] + area;
    }
    // Smoothing joins faces through shared indices only, so two vertices at the same place keep a
    // visible edge between them.
    for (std::size_t i = 0; i < sum.size(); ++i) mesh->normals[i] = normalised(sum[i]);
}

void flipInside(Mesh* mesh) {
    for (Face& f : mesh->faces) turnFace(&f);
    for (V3& n : mesh->normals) n = n * -1.0;
}

void fitRadius(Mesh* mesh, double radius) {
    double farthest = 0;
    for (const V3& p : mesh->positions) farthest = std::max(farthest, length(p));
    if (farthest <= 0) throw std::runtime_error("fitRadius: a mesh without extent");
    // One factor about the origin for all vertices keeps the shape, and so the normals stay right:
    // with the farthest at 10 and a radius of 1, each is multiplied by 0.1.
    for (V3& p : mesh->positions) p = p * (radius / farthest);
}

void untiltForAngle64(Mesh* mesh) {
    // A quarter turn about the x axis: (0, 1, 0) goes to (0, 0, -1) and (0, 0, 1) to (0, 1, 0). It
    // is a rotation and not a mirroring, so the winding still agrees with the normals.
    auto turn = [](V3 a) { return V3{a.x, a.z, -a.y}; };
    for (V3& p : mesh->positions) p = turn(p);
    for (V3& n : mesh->normals) n = turn(n);
    for (Face& f : mesh->faces) f.normal = turn(f.normal);
}

int kobLength(const Mesh& mesh) {
    return static_cast<int>(kobChunkSize(mesh.positions.size(), mesh.faces.size()));
}

namespace {

Vec3 engineVector(V3 v) { return {v.x, v.y, v.z}; }

}  // namespace

Bytes writeKob(const Mesh& mesh, int length) {
    const std::size_t vertices = mesh.positions.size(), faces = mesh.faces.size();
    if (vertices > kobMaxCount || faces > kobMaxCount) throw std::runtime_error("KOB: counts beyond 16 bits");
    if (kobLength(mesh) > length) {
        throw std::runtime_error("KOB: " + std::to_string(vertices) + " vertices and " +
                                 std::to_string(faces) + " polygons need " +
                                 std::to_string(kobLength(mesh)) + " bytes, the chunk has " +
                                 std::to_string(length));
    }
    // The builders' normals as they made them, each made unit length.
    KobObject object;
    for (const V3& p : mesh.positions) object.vertices.push_back(engineVector(p));
    for (const V3& n : mesh.normals) object.vertexNormals.push_back(engineVector(normalised(n)));
    for (const Face& f : mesh.faces) {
        // A face keeps its mapping as u, v pairs by corner, while the KOB triangle takes the three
        // u first and then the three v.
        object.triangles.push_back({{f.v[0], f.v[1], f.v[2]}, {f.uv[0], f.uv[2], f.uv[4]}, {f.uv[1], f.uv[3], f.uv[5]}});
        object.faceNormals.push_back(engineVector(normalised(f.normal)));
    }
    Bytes out;
    if (!appendKobChunk(object, &out)) {
        throw std::runtime_error("KOB: a mesh without vertices or faces, or a face on a vertex it does not have");
    }
    // Fills the chunk with zeros up to its room; the size test above ensures that this does not
    // cut it short.
    out.resize(static_cast<std::size_t>(length), 0);
    return out;
}

}  // namespace databuild
