// SPDX-License-Identifier: MIT
// The normals of a mesh made in memory, apart from the object table so that a tool writing KOB
// files needs nothing of the engine's running parts.
#include <cmath>
#include <cstddef>

#include "engine3d/mesh_object.h"

namespace tolvin {

namespace {

Vec3 minus(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// length3's sum in its order, written out: math3d.cpp would bring the angle tables and the
// screen into a tool that needs neither.
Vec3 unit(const Vec3& a) {
    const double length = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return length > 0 ? Vec3{a.x / length, a.y / length, a.z / length} : Vec3{0, 0, 0};
}

}  // namespace

void meshNormals(const Mesh3D& mesh, std::vector<Vec3>* faceNormals, std::vector<Vec3>* vertexNormals) {
    const std::vector<Vec3>& at = mesh.vertices;
    faceNormals->assign(mesh.triangles.size(), Vec3{0, 0, 0});
    vertexNormals->assign(at.size(), Vec3{0, 0, 0});
    for (std::size_t i = 0; i < mesh.triangles.size(); ++i) {
        const MeshTriangle& t = mesh.triangles[i];
        const Vec3& a = at[static_cast<std::size_t>(t.corner[0])];
        // Twice the area, pointing out: the weight of this face in its corners' normals, so
        // that large faces weigh more.
        const Vec3 area = cross(minus(at[static_cast<std::size_t>(t.corner[1])], a),
                                minus(at[static_cast<std::size_t>(t.corner[2])], a));
        (*faceNormals)[i] = unit(area);
        for (const std::int32_t c : t.corner) {
            Vec3& n = (*vertexNormals)[static_cast<std::size_t>(c)];
            n = {n.x + area.x, n.y + area.y, n.z + area.z};
        }
    }
    for (Vec3& n : *vertexNormals) n = unit(n);
}

}  // namespace tolvin
