// SPDX-License-Identifier: MIT
// Triangle meshes in the engine's frame (x right, y down, z away from the viewer) and the
// KOB chunk the engine loads them from.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/databuild/picture_files.h"

namespace databuild {

struct V3 {
    double x = 0, y = 0, z = 0;
};

V3 operator+(V3 a, V3 b);
V3 operator-(V3 a, V3 b);
V3 operator*(V3 a, double s);
double dot(V3 a, V3 b);
V3 cross(V3 a, V3 b);
double length(V3 a);
V3 normalised(V3 a);

struct Face {
    std::array<int, 3> v;
    std::array<std::uint8_t, 6> uv;   // U0, V0, U1, V1, U2, V2
    V3 normal;
};

struct Mesh {
    std::vector<V3> positions;
    std::vector<V3> normals;   // one per vertex
    std::vector<Face> faces;
};

int addVertex(Mesh* mesh, V3 position, V3 normal = {});
// Adds a triangle with its geometric normal (by its winding); the engine culls by that
// normal, so it must point out of the object.
void addFace(Mesh* mesh, int a, int b, int c, std::array<std::uint8_t, 6> uv = {});
// The same, with the winding turned if needed so that the normal points along `outward`.
void addFaceFacing(Mesh* mesh, int a, int b, int c, V3 outward, std::array<std::uint8_t, 6> uv = {});
// Adds another mesh's vertices and faces.
void appendMesh(Mesh* mesh, const Mesh& part);

// Vertex normals as the normalised sum of the face normals around each vertex.
void smoothNormals(Mesh* mesh);
// Turns every face and normal the other way (for objects seen from inside).
void flipInside(Mesh* mesh);
// Scales the positions so that the farthest vertex lies at `radius`.
void fitRadius(Mesh* mesh, double radius);
// Builders model every object as it should appear on screen with all angles 0. An object
// set up with an x angle of 64 shows file point (x, y, z) at (x, -z, y); this turns a mesh
// the other way, so that it appears as modelled at that angle.
void untiltForAngle64(Mesh* mesh);

int kobLength(const Mesh& mesh);
// The KOB chunk, padded with zeros to `length`; throws when the mesh is larger.
Bytes writeKob(const Mesh& mesh, int length);

}  // namespace databuild
