// SPDX-License-Identifier: MIT
// Wavefront OBJ text read into a mesh of the engine's frame: vertices (v), texture coordinates
// (vt) and faces (f), polygons fanned into triangles. OBJ's frame has y up and z towards the
// viewer; the engine's has y down and z away, so (x, y, z) becomes (x, -y, -z), a half turn
// about x that keeps each face's winding pointing out.
#pragma once

#include <string>
#include <string_view>

#include "engine3d/mesh_object.h"

namespace obj2kob {

// The text of an OBJ file as a mesh. False on the first fault, with error saying where, as
// "name:line: what" (or "name: what" for the file as a whole).
bool parseObj(std::string_view text, const std::string& name, tolvin::Mesh3D* mesh, std::string* error);

// How the mesh is placed before it is written: its bounding box's centre moved to the origin,
// then its size scaled by a factor or, given a radius, so that its farthest vertex lies that
// far from the origin.
struct Placement {
    bool centre = false;
    double scale = 1.0;
    double radius = 0.0;   // 0: scale by the factor instead
};

// False, with error, when a radius is asked of a mesh whose vertices all lie at the origin.
bool placeMesh(tolvin::Mesh3D* mesh, const Placement& placement, std::string* error);

}  // namespace obj2kob
