// SPDX-License-Identifier: MIT
// Objects made in memory: the primitives close and face outwards, their normals are worked out
// as a KOB file would hold them, and a made object draws like a loaded one.
#include <gtest/gtest.h>

#include <cmath>

#include "engine3d/attributes.h"
#include "engine3d/mesh_object.h"
#include "engine3d/objects.h"
#include "engine3d/render.h"
#include "engine_fixture.h"
#include "gfxlib/errors.h"

using namespace tolvin;

namespace {

using MeshObjects = kob::EngineTest;

Vec3 centroid(const Mesh3D& mesh, const MeshTriangle& t) {
    Vec3 sum{0, 0, 0};
    for (const std::int32_t c : t.corner) {
        const Vec3& p = mesh.vertices[static_cast<std::size_t>(c)];
        sum = {sum.x + p.x / 3, sum.y + p.y / 3, sum.z + p.z / 3};
    }
    return sum;
}

// Every triangle of slot has a unit normal pointing away from where inside(triangle) says the
// object's inside is, and every vertex normal is of unit length.
template <class Inside>
void expectOutwardUnitNormals(std::int32_t slot, const Mesh3D& mesh, Inside inside, const char* what) {
    const SceneObject& object = objectTable[slot];
    ASSERT_EQ(object.polygonCount, static_cast<std::int32_t>(mesh.triangles.size())) << what;
    for (std::int32_t i = 0; i < object.polygonCount; ++i) {
        const Vec3 n = object.polygons[i].normal;
        EXPECT_NEAR(length3(n), 1.0, 1e-9) << what << " triangle " << i;
        const Vec3 c = centroid(mesh, mesh.triangles[static_cast<std::size_t>(i)]);
        const Vec3 in = inside(c);
        EXPECT_GT(dot3(n, {c.x - in.x, c.y - in.y, c.z - in.z}), 0.0) << what << " triangle " << i << " faces in";
    }
    for (std::int32_t i = 0; i < object.vertexCount; ++i) {
        EXPECT_NEAR(length3(object.vertexNormals[i]), 1.0, 1e-9) << what << " vertex " << i;
    }
}

TEST_F(MeshObjects, ThePrimitivesFaceOutwardsWithUnitNormals) {
    start(4, 4096, 1);
    const auto fromOrigin = [](const Vec3&) { return Vec3{0, 0, 0}; };
    const Mesh3D cube = cubeMesh(10), tetra = tetrahedronMesh(10), sphere = sphereMesh(10, 8, 12);
    const Mesh3D torus = torusMesh(10, 3, 16, 8);
    ASSERT_EQ(loadMeshObject(0, cube), 0);
    ASSERT_EQ(loadMeshObject(1, tetra), 0);
    ASSERT_EQ(loadMeshObject(2, sphere), 0);
    ASSERT_EQ(loadMeshObject(3, torus), 0);
    EXPECT_EQ(cube.triangles.size(), 12u);
    EXPECT_EQ(tetra.triangles.size(), 4u);
    EXPECT_EQ(objectCount, 4);
    expectOutwardUnitNormals(0, cube, fromOrigin, "cube");
    expectOutwardUnitNormals(1, tetra, fromOrigin, "tetrahedron");
    expectOutwardUnitNormals(2, sphere, fromOrigin, "sphere");
    // A torus's inside is the circle its tube runs around.
    expectOutwardUnitNormals(3, torus, [](const Vec3& c) {
        const double around = std::atan2(c.z, c.x);
        return Vec3{10 * std::cos(around), 0, 10 * std::sin(around)};
    }, "torus");
    EXPECT_NEAR(objectTable[0].boundingRadius, 10 * std::sqrt(3.0), 1e-9);
    EXPECT_NEAR(objectTable[2].boundingRadius, 10, 1e-9);
    // A cube's corner normal leans out along its diagonal.
    const Vec3 corner = objectTable[0].vertexNormals[7];
    EXPECT_NEAR(corner.x, 1 / std::sqrt(3.0), 1e-9);
    EXPECT_NEAR(corner.y, corner.x, 1e-9);
}

TEST_F(MeshObjects, AMadeObjectDrawsAndABadOneLeavesItsSlotEmpty) {
    ASSERT_EQ(loadMeshObject(0, cubeMesh(10)), 0);
    setObjectPosition(0, 0, 0, 60);
    setObjectAngles(0, 16, 32, 0);
    setObjectFlags(0, objectShown, flagsAssign);
    setPolygonColor(0, 7);
    clearScreen(0);
    renderScene(&camera);
    EXPECT_EQ(pixel(160, 100), 7);     // the cube covers the middle of the screen
    EXPECT_EQ(pixel(2, 2), 0);

    Mesh3D broken = tetrahedronMesh(5);
    broken.triangles[2].corner[1] = 4;
    EXPECT_EQ(loadMeshObject(1, broken), errBadVertexIndex);
    EXPECT_EQ(loadMeshObject(1, Mesh3D{}), errNoVertices);
    Mesh3D pointsOnly = tetrahedronMesh(5);
    pointsOnly.triangles.clear();
    EXPECT_EQ(loadMeshObject(1, pointsOnly), errNoPolygons);
    EXPECT_EQ(objectTable[1].polygons, nullptr);
    EXPECT_EQ(objectCount, 1);
    EXPECT_EQ(loadMeshObject(9, cubeMesh(1)), errTooManyObjects);
    engineRelease();
    EXPECT_EQ(loadMeshObject(0, cubeMesh(1)), errEngineNotStarted);
}

}  // namespace
