// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>

#include "engine_fixture.h"

using namespace tolvin;

namespace {

using Attributes = kob::EngineTest;

// Checks the setters for objects, the camera and the lights of the 3D engine; both suites share
// one fixture. The attribute tests load a small model into a slot through a temporary file, call
// setters and read the slot back from objectTable. The camera tests set position and angles, call
// updateCamera, and then read the matrices or send points through them. The fixture restarts the
// engine before each test, so slots and lights do not carry over.
TEST_F(Attributes, FlagOperationsAssignAndOrOrNothing) {
    ASSERT_EQ(load(kob::tetrahedron(), 0), 0);
    struct Case {
        std::uint8_t value, operation, expected;
    } steps[] = {
        {247, 1, 247}, {8, 1, 8}, {4, 3, 12}, {8, 5, 12}, {8, 0, 12}, {0x0C, 2, 12}, {0xF7, 2, 4},
    };
    // The flags carry over from step to step, so the order of the table matters: 8 or 4 gives 12,
    // operations 5 and 0 leave 12, and 12 and 0xF7 gives 4.
    for (const Case& c : steps) {
        setObjectFlags(0, c.value, c.operation);
        EXPECT_EQ(objectTable[0].flags, c.expected) << int(c.value) << " op " << int(c.operation);
    }
}

TEST_F(Attributes, PerPolygonSettersReachEveryPolygon) {
    ASSERT_EQ(load(kob::cube(1), 1), 0);
    const std::uint8_t texture[65536] = {};
    setPolygonColor(1, 0x1234);
    setRenderType(1, 3);
    setShading(1, 4, 32, 16);
    setTexture(1, texture);
    const SceneObject& o = objectTable[1];
    for (int i = 0; i < o.polygonCount; ++i) {
        EXPECT_EQ(o.polygons[i].color, 0x1234);
        EXPECT_EQ(o.polygons[i].renderType, 3);
        EXPECT_EQ(o.polygons[i].shadingMode, 4);
        EXPECT_EQ(o.polygons[i].texture, texture);
    }
    EXPECT_EQ(o.shadeBase, 32);
    EXPECT_EQ(o.shadeRange, 16);
    setObjectPosition(1, 1.5, -2.5, 300);
    setObjectAngles(1, 1, 2, 255);
    EXPECT_EQ(o.posX, 1.5);
    EXPECT_EQ(o.posY, -2.5);
    EXPECT_EQ(o.posZ, 300.0);
    EXPECT_EQ(o.angleX, 1);
    EXPECT_EQ(o.angleZ, 255);

    // An object without polygons takes every per-polygon setter.
    ASSERT_EQ(load(kob::Model{}, 0), 0);
    setRenderType(0, 2);
    setShading(0, 2, 5, 6);
    setTexture(0, texture);
    setPolygonColor(0, 9);
    EXPECT_EQ(objectTable[0].polygonCount, 0);
    // The shade values belong to the object, so they are set even with no polygon to visit.
    EXPECT_EQ(objectTable[0].shadeBase, 5);
}

TEST_F(Attributes, ResizingScalesFromTheCurrentSizeAndKeepsNormals) {
    const kob::Model model = kob::tetrahedron();
    ASSERT_EQ(load(model, 0), 0);
    const SceneObject& o = objectTable[0];
    // Copied by value, since o refers to the live slot and would show a changed normal on both
    // sides of the comparison.
    const Vec3 normalBefore = o.vertexNormals[2];
    const Vec3 faceBefore = o.polygons[1].normal;
    // The radius starts at 2, so the factors are 25, 0.5 and 0.02. Dividing by the loaded radius
    // every time would give 625 at the second step.
    for (double size : {50.0, 25.0, 0.5}) {
        setObjectSize(0, size);
        EXPECT_NEAR(o.boundingRadius, size, 1e-12 * size);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(length3(o.vertices[i]), size, 1e-12 * size);
    }
    // Directions are kept: a vertex stays on its ray.
    EXPECT_NEAR(o.vertices[1].x / o.vertices[1].y, model.vertices[1].x / model.vertices[1].y, 1e-6);
    EXPECT_EQ(o.vertexNormals[2].x, normalBefore.x);
    EXPECT_EQ(o.polygons[1].normal.z, faceBefore.z);
}

TEST_F(Attributes, ResizingAnObjectAtTheOriginLeavesItAlone) {
    kob::Model dot;
    dot.vertices = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    dot.triangles = {{0, 1, 2, {0, 0, -1}, {}}};
    ASSERT_EQ(load(dot, 0), 0);
    // The radius is 0 here: a plain 40 / 0 would be infinite, and infinity times 0 is NaN.
    setObjectSize(0, 40);
    const SceneObject& o = objectTable[0];
    EXPECT_EQ(o.boundingRadius, 0.0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(o.vertices[i].x, 0.0);
        EXPECT_FALSE(std::isnan(o.vertices[i].y));
    }
}

using CameraTest = kob::EngineTest;

Vec3 toView(const Camera& c, Vec3 p) {
    Vec3 out;
    transformPoints(&c.viewMatrix, &p, &out, 1);
    return out;
}

TEST_F(CameraTest, PositionAndAnglesMapTheWorldIntoView) {
    cameraInit(&camera);
    EXPECT_EQ(camera.viewMatrix.m[0][0], 1.0);
    EXPECT_EQ(camera.viewMatrix.m[3][2], 0.0);

    struct Case {
        Vec3 position;
        Angle8 ax, ay, az;
        Vec3 world, view;
    } cases[] = {
        {{0, 0, -100}, 0, 0, 0, {0, 0, 0}, {0, 0, 100}},   // the object lies 100 in front
        {{0, 10, 0}, 0, 0, 0, {0, 0, 0}, {0, 10, 0}},      // viewer up: the origin drawn lower
        {{5, 0, 0}, 0, 0, 0, {0, 0, 0}, {-5, 0, 0}},
        {{0, 0, 0}, 0, 64, 0, {0, 0, 1}, {1, 0, 0}},       // the same turn an object gets
        {{0, 0, -10}, 0, 64, 0, {0, 0, 0}, {10, 0, 0}},    // translate first, then turn
    };
    // Without a turn, the camera's x and z are subtracted from the point but its y is added. In
    // the last case the origin first moves to (0, 0, 10), and the quarter turn, 64 of 256 steps,
    // takes it to (10, 0, 0); turning first would leave it at (0, 0, 10).
    for (const Case& c : cases) {
        setCameraPosition(&camera, c.position.x, c.position.y, c.position.z);
        setCameraAngles(&camera, c.ax, c.ay, c.az);
        updateCamera(&camera);
        const Vec3 v = toView(camera, c.world);
        EXPECT_NEAR(v.x, c.view.x, 1e-12);
        EXPECT_NEAR(v.y, c.view.y, 1e-12);
        EXPECT_NEAR(v.z, c.view.z, 1e-12);
    }
    setCameraPosition(&camera, 0, 0, -100);
    setCameraAngles(&camera, 0, 0, 0);
    updateCamera(&camera);
    EXPECT_EQ(camera.viewMatrix.m[3][0], 0.0);
    EXPECT_EQ(camera.viewMatrix.m[3][1], 0.0);
    EXPECT_EQ(camera.viewMatrix.m[3][2], 100.0);
    EXPECT_EQ(camera.viewMatrix.m[3][3], 1.0);
    // The rotation alone turns directions; it carries no translation.
    setCameraAngles(&camera, 0, 64, 0);
    updateCamera(&camera);
    EXPECT_EQ(camera.rotation.m[3][2], 0.0);
    // Points are row vectors, so row 2 tells where the z axis goes: onto x, as in the table above.
    EXPECT_NEAR(camera.rotation.m[2][0], 1.0, 1e-15);
}

TEST_F(CameraTest, LightsAreUnitDirectionsFromTheFirstPointToTheSecond) {
    start(1, 4, 3);
    // Lights not yet set contribute nothing rather than garbage.
    EXPECT_EQ(lightDirections[2].x, 0.0);
    EXPECT_EQ(lightDirections[2].z, 0.0);
    setLight(0, -30, 0, 0, 0, 0, 50);
    const double len = std::sqrt(3400.0);
    EXPECT_DOUBLE_EQ(lightDirections[0].x, 30 / len);
    EXPECT_EQ(lightDirections[0].y, 0.0);
    EXPECT_DOUBLE_EQ(lightDirections[0].z, 50 / len);
    // Two equal points give no direction; the result is the zero vector, not a division by 0.
    setLight(1, 1, 2, 3, 1, 2, 3);
    EXPECT_EQ(lightDirections[1].x, 0.0);
    EXPECT_EQ(lightDirections[1].y, 0.0);
    EXPECT_EQ(lightDirections[1].z, 0.0);
    setLight(2, 0, 0, 0, 0, -7, 0);
    EXPECT_EQ(lightDirections[2].y, -1.0);
    // An index outside the lights is ignored.
    setLight(3, 0, 0, 0, 1, 0, 0);
    setLight(-1, 0, 0, 0, 1, 0, 0);
    // Both refused calls ask for direction (1, 0, 0), so a write that landed on the last light
    // would show as x = 1.
    EXPECT_EQ(lightDirections[2].x, 0.0);
}

}  // namespace
