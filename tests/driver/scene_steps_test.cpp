// SPDX-License-Identifier: MIT
// The per-tick bookkeeping of the scenes, driven tick by tick and frame by frame without
// drawing anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "driver/clock.h"
#include "driver/finale_tables.h"
#include "driver/scenes.h"
#include "engine3d/objects.h"

using namespace tolvin;

namespace {

// Frames of uneven length, as a loaded machine gives them; one of 37 ticks.
const std::vector<int> unevenFrames = {1, 3, 2, 1, 7, 1, 1, 4, 37, 2, 5, 1, 9, 3};

int frameLength(size_t frame) { return unevenFrames[frame % unevenFrames.size()]; }

// ---- camera flight ----

TEST(CameraFlight, LandsExactlyOnEveryKeyAfterItsFrames) {
    CameraFlight flight;
    cameraFlightStart(&flight);
    int tick = 0;
    int keyDueAt = 0;
    for (int key = 1; key <= cameraFlightLastKey; ++key) {
        keyDueAt += cameraPath[key - 1].frames;
        CameraFlight before = flight;
        while (flight.segment < key) {
            before = flight;
            cameraFlightTick(&flight);
            ++tick;
        }
        SCOPED_TRACE(key);
        EXPECT_EQ(tick, keyDueAt);
        const CameraKey& k = cameraPath[key];
        EXPECT_EQ(flight.x, k.x);
        EXPECT_EQ(flight.y, k.y);
        EXPECT_EQ(flight.z, k.z);
        EXPECT_EQ(flight.angleX, k.angleX * 65536);
        EXPECT_EQ(flight.angleY, k.angleY * 65536);
        EXPECT_EQ(flight.angleZ, k.angleZ * 65536);
        // The interpolation itself arrives where the key is: the landing is no jump.
        EXPECT_NEAR(before.x + before.stepX, k.x, 1e-9);
        EXPECT_NEAR(before.y + before.stepY, k.y, 1e-9);
        EXPECT_NEAR(before.z + before.stepZ, k.z, 1e-9);
        EXPECT_NEAR(before.angleY + before.stepAngleY, k.angleY * 65536, 65536.0 / 2);
    }
    EXPECT_EQ(tick, 2240);
    EXPECT_TRUE(cameraFlightDone(flight));
}

TEST(CameraFlight, NegativeAnglesTurnBackwardsAndShowAsTheirByte) {
    CameraFlight flight;
    cameraFlightStart(&flight);
    while (flight.segment < 3) cameraFlightTick(&flight);
    // Key 3 to key 4: y angle from 0 to -51 over 150 ticks.
    std::int32_t previous = flight.angleY;
    cameraFlightTick(&flight);
    EXPECT_EQ(cameraFlightAngleByte(flight.angleY), 255);
    while (flight.segment < 4) {
        EXPECT_LE(flight.angleY, previous);
        previous = flight.angleY;
        cameraFlightTick(&flight);
    }
    EXPECT_EQ(cameraFlightAngleByte(flight.angleY), 205);
}

TEST(CameraFlight, ALongLastFrameRestsOnKey25) {
    CameraFlight flight;
    cameraFlightStart(&flight);
    while (!cameraFlightDone(flight)) cameraFlightTick(&flight);
    // Keys 23 and 24 last 150 and 1 ticks; far beyond that the camera stays on key 25.
    for (int i = 0; i < 150; ++i) cameraFlightTick(&flight);
    EXPECT_EQ(flight.segment, 24);
    for (int i = 0; i < 10000; ++i) cameraFlightTick(&flight);
    EXPECT_EQ(flight.segment, cameraKeyCount - 1);
    EXPECT_EQ(flight.x, 2);
    EXPECT_EQ(flight.y, 5);
    EXPECT_EQ(flight.z, 77);
    EXPECT_EQ(flight.angleX, 0);
}

// ---- scenes that move objects of the table ----

class SceneObjects : public ::testing::Test {
protected:
    void SetUp() override {
        saved = {objectTable, objectCapacity, objectCount, TickCount.load()};
        objectTable = objects;
        objectCapacity = objectCount = 17;
    }
    void TearDown() override {
        objectTable = saved.table;
        objectCapacity = saved.capacity;
        objectCount = saved.count;
        TickCount.store(saved.ticks);
    }
    SceneObject objects[objectSlotCount] = {};
    struct {
        SceneObject* table;
        std::int32_t capacity, count, ticks;
    } saved{};
};

TEST_F(SceneObjects, RadialTunnelReturnsToExactlyZeroAndRunsForwardAgain) {
    SceneObject& object = objects[radialStarObject];
    object.posZ = -100;
    RadialTunnelScene scene;
    int returnsToZero = 0;
    int forwardTicks = 0;
    int previousDirection = 0;
    for (int tick = 0; tick < 3000; ++tick) {
        radialTunnelTick(&scene, &object);
        ASSERT_GE(scene.offsetAccumulator, 0);
        ASSERT_LE(scene.offsetAccumulator, radialTunnelTurnBack + 257 * 256);
        if (scene.direction == 1) ++forwardTicks;
        if (previousDirection == 2 && scene.offsetAccumulator == 0) ++returnsToZero;
        if (previousDirection == 2 && scene.direction == 1) {
            EXPECT_EQ(radialTunnelOffset(scene), 257);   // forward again from exactly 0
        }
        previousDirection = scene.direction;
    }
    EXPECT_EQ(object.posZ, 60);
    EXPECT_EQ(object.angleX, 64);
    EXPECT_GE(returnsToZero, 2);
    EXPECT_GT(forwardTicks, 1000);
}

TEST_F(SceneObjects, RadialTunnelWaitsForTheObjectBeforeMoving) {
    SceneObject& object = objects[radialStarObject];
    object.posZ = -100;
    RadialTunnelScene scene;
    // 160 ticks to depth 60 and 64 to tilt: the pattern stands still until then.
    for (int tick = 0; tick < 224; ++tick) radialTunnelTick(&scene, &object);
    EXPECT_EQ(scene.direction, 0);
    EXPECT_EQ(scene.offsetAccumulator, 0);
    radialTunnelTick(&scene, &object);
    EXPECT_EQ(scene.direction, 1);
    EXPECT_EQ(radialTunnelOffset(scene), 257);
    EXPECT_EQ(object.angleZ, 255);
}

TEST_F(SceneObjects, RotatingSceneHandsOverToObject3InTheSameTick) {
    TickCount.store(tumblerLeaves + 1);
    objects[tumblingStarObject].posZ = 0.5;
    objects[tumblingStarObject].flags = objectShown;
    objects[returningTorusObject].posZ = 0;
    RotatingPictureScene scene;
    rotatingPictureTick(&scene);
    EXPECT_EQ(scene.turnSpeed, -2);
    EXPECT_EQ(scene.current, returningTorusObject);
    EXPECT_EQ(scene.state, 3);
    EXPECT_EQ(objects[tumblingStarObject].posZ, -0.5);
    EXPECT_EQ(objects[returningTorusObject].posZ, 1.0);
    EXPECT_EQ(objects[tumblingStarObject].flags & objectShown, 0);
    EXPECT_EQ(objects[returningTorusObject].flags & objectShown, objectShown);
    // The torus flies to depth 56 and rests there, still tumbling.
    for (int tick = 0; tick < 100; ++tick) rotatingPictureTick(&scene);
    EXPECT_EQ(scene.state, 0);
    EXPECT_EQ(objects[returningTorusObject].posZ, 56);
    const Angle8 angle = objects[returningTorusObject].angleX;
    rotatingPictureTick(&scene);
    EXPECT_EQ(objects[returningTorusObject].posZ, 56);
    EXPECT_EQ(objects[returningTorusObject].angleX, Angle8(angle + 1));
}

TEST_F(SceneObjects, RotatingSceneZoomSwingsBetweenItsBounds) {
    TickCount.store(0);
    RotatingPictureScene scene;
    int low = 1 << 30, high = 0;
    for (int tick = 0; tick < 2000; ++tick) {
        rotatingPictureTick(&scene);
        if (tick > 100) {
            low = std::min(low, scene.zoom);
            high = std::max(high, scene.zoom);
        }
    }
    EXPECT_EQ(low, 127);
    EXPECT_EQ(high, 514);
}

TEST_F(SceneObjects, TunnelSceneMakesEveryDueChangeOfOneFrameInOrder) {
    TunnelScene scene;
    objects[tunnelStarObject].posZ = -15;   // the star has already left
    objects[tunnelStarObject].flags = objectShown;
    objects[tunnelKnotObject].posZ = 500;
    TickCount.store(secondVisitorDeparts + 1);   // past both departures
    tunnelSceneTransitions(&scene);
    // 0 -> 1 (tick), 1 -> 2 (the star gone), 2 -> 3 (tick); the knot is still far away.
    EXPECT_EQ(scene.state, 3);
    EXPECT_EQ(scene.current, tunnelKnotObject);
    EXPECT_EQ(objects[tunnelStarObject].flags & objectShown, 0);
    EXPECT_EQ(objects[tunnelKnotObject].flags & objectShown, objectShown);
}

TEST_F(SceneObjects, TunnelVisitorsRestAtDepth46UntilTheirDeparture) {
    TunnelScene scene;
    objects[tunnelStarObject].posZ = 500;
    TickCount.store(7300);
    for (int tick = 0; tick < 600; ++tick) tunnelSceneTick(&scene);
    EXPECT_EQ(objects[tunnelStarObject].posZ, 46);
    TickCount.store(firstVisitorDeparts + 1);
    tunnelSceneTransitions(&scene);
    for (int tick = 0; tick < 61; ++tick) tunnelSceneTick(&scene);
    EXPECT_EQ(objects[tunnelStarObject].posZ, -15);
    tunnelSceneTransitions(&scene);
    EXPECT_EQ(scene.current, tunnelKnotObject);
    EXPECT_EQ(scene.state, 2);
    // The offset moves by 257 per tick: one step in depth and one in angle.
    TunnelScene fresh;
    tunnelSceneTick(&fresh);
    tunnelSceneTick(&fresh);
    EXPECT_EQ(tunnelSceneOffset(fresh), 514);
}

// ---- water and text panel, frame by frame ----

TEST(WaterPass, StampsTheLogoOnceInTheFrameAfterItVanishes) {
    // Frame lengths chosen so that one frame spans the tick where the size passes 255.
    for (int offset = 0; offset < 14; ++offset) {
        SCOPED_TRACE(offset);
        WaterPass pass;
        int stamps = 0;
        for (size_t frame = offset; !waterPassDone(pass); ++frame) {
            if (waterPassTakeStamp(&pass)) {
                ++stamps;
                EXPECT_GT(pass.logoSize, 255);        // never while the logo is drawn
                EXPECT_LT(pass.logoSize, 256 + 37);   // in the first frame after it
            }
            for (int i = 0; i < frameLength(frame); ++i) waterPassTick(&pass);
        }
        EXPECT_EQ(stamps, 1);
        EXPECT_GT(pass.logoSize, 511);
    }
}

TEST(TextPanel, EachLineStaysAbout400Ticks) {
    TextPanelScene scene;
    std::vector<int> ticksShown(textLineCount, 0);
    int longestFrame = 0;
    for (size_t frame = 0; scene.line < textLineCount; ++frame) {
        ASSERT_LT(frame, 100000u);
        const int line = scene.line;
        const int ticks = frameLength(frame);
        longestFrame = std::max(longestFrame, ticks);
        for (int i = 0; i < ticks; ++i) textPanelTick(&scene);
        ticksShown[line] += ticks;
        const int before = scene.line;
        textPanelNextLine(&scene);
        ASSERT_LE(scene.line - before, 1);   // at most one line per frame
    }
    for (int line = 0; line < textLineCount; ++line) {
        SCOPED_TRACE(line);
        EXPECT_GE(ticksShown[line], 400 - longestFrame);
        EXPECT_LE(ticksShown[line], 400 + longestFrame);
    }
    EXPECT_GE(ticksShown[0], 401);
    // Leftover ticks carry over, so the lines keep the pace of the music over the scene.
    int total = 0;
    for (int ticks : ticksShown) total += ticks;
    EXPECT_LE(total, 22 * 400 + 1 + longestFrame);
    // Line 22 is the resting state: no further line, however long the scene lasts.
    for (int i = 0; i < 5000; ++i) textPanelTick(&scene);
    textPanelNextLine(&scene);
    textPanelNextLine(&scene);
    EXPECT_EQ(scene.line, textLineCount);
    EXPECT_FALSE(textPanelShowsText(scene));
}

}  // namespace
